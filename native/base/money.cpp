#include "base/money.hpp"

#include <cmath>
#include <cstdio>
#include <map>

namespace corvantis {

std::string currency_symbol(std::string_view code) {
  static const std::map<std::string_view, std::string_view> symbols{
      {"USD", "$"},        {"EUR", "\u20AC"}, {"GBP", "\u00A3"}, {"CAD", "C$"},
      {"AUD", "A$"},       {"NGN", "\u20A6"}, {"ZAR", "R"},      {"KES", "KSh"},
      {"GHS", "GH\u20B5"}, {"XOF", "CFA"},    {"INR", "\u20B9"}, {"MXN", "MX$"},
      {"BRL", "R$"},       {"JPY", "\u00A5"}, {"PHP", "\u20B1"}};
  if (code.empty()) return "$";
  const auto found = symbols.find(code);
  return std::string(found == symbols.end() ? code : found->second);
}

std::string money_text(double amount, std::string_view symbol) {
  char digits[64];
  std::snprintf(digits, sizeof digits, "%.2f", std::fabs(amount));
  // A negative amount that rounds to zero is shown without a sign.
  const bool negative = amount < 0 && std::string_view(digits) != "0.00";
  return (negative ? "-" : "") + std::string(symbol) + digits;
}

std::string quantity_text(double quantity) {
  char digits[64];
  std::snprintf(digits, sizeof digits, "%.15g", quantity == 0 ? 0.0 : quantity);
  return digits;
}

}  // namespace corvantis
