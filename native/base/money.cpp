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

std::string unit_cost_text(double amount, std::string_view symbol) {
  const double scaled = std::round(std::fabs(amount) * 10000);
  // Costs too large for four places to matter are amounts like any other.
  if (!std::isfinite(scaled) || scaled >= 1e15 || std::fmod(scaled, 100) == 0) {
    return money_text(amount, symbol);
  }
  const int places = std::fmod(scaled, 10) != 0 ? 4 : 3;
  char digits[64];
  std::snprintf(digits, sizeof digits, "%.*f", places, scaled / 10000);
  // The sign and the symbol placed as for any amount: the figure of two
  // places in money_text's text gives way to the longer one.
  std::string text = money_text(amount < 0 ? -1.0 : 1.0, symbol);
  const std::size_t at = text.find("1.00");
  if (at == std::string::npos) return money_text(amount, symbol);
  return text.replace(at, 4, digits);
}

std::string quantity_text(double quantity) {
  char digits[64];
  std::snprintf(digits, sizeof digits, "%.15g", quantity == 0 ? 0.0 : quantity);
  return digits;
}

}  // namespace corvantis
