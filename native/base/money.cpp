#include "base/money.hpp"

#include <array>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace corvantis {

namespace {

constexpr std::array<Currency, 15> kCurrencies{{{"USD", "$"},
                                                {"EUR", "\u20AC"},
                                                {"GBP", "\u00A3"},
                                                {"CAD", "C$"},
                                                {"AUD", "A$"},
                                                {"NGN", "\u20A6"},
                                                {"ZAR", "R"},
                                                {"KES", "KSh"},
                                                {"GHS", "GH\u20B5"},
                                                {"XOF", "CFA"},
                                                {"INR", "\u20B9"},
                                                {"MXN", "MX$"},
                                                {"BRL", "R$"},
                                                {"JPY", "\u00A5"},
                                                {"PHP", "\u20B1"}}};

}  // namespace

std::span<const Currency> currencies() {
  return kCurrencies;
}

std::string currency_symbol(std::string_view code) {
  if (code.empty()) return "$";
  for (const Currency& currency : kCurrencies) {
    if (currency.code == code) return std::string(currency.symbol);
  }
  return std::string(code);
}

std::string money_text(double amount, std::string_view symbol) {
  if (!std::isfinite(amount)) amount = 0;
  // Forty places hold the exact value far enough to tell which side of a
  // half cent it lies (no double but an exact half lies nearer to one than
  // that), and an exact half shows as a 5 followed by zeros.
  char exact[400];
  std::snprintf(exact, sizeof exact, "%.40f", std::fabs(amount));
  const std::string_view text(exact);
  const std::size_t point = text.find('.');
  const bool up = text[point + 3] >= '5';
  // Whole cents, counted exactly as long as a double holds them.
  double cents = 0;
  for (char c : text.substr(0, point + 3)) {
    if (c != '.') cents = cents * 10 + (c - '0');
  }
  if (up) cents += 1;
  const double rest = std::fmod(cents, 100);
  char shown[400];
  std::snprintf(shown, sizeof shown, "%.0f.%02d", (cents - rest) / 100, static_cast<int>(rest));
  const bool negative = amount < 0 && cents != 0;
  return std::string(symbol) + (negative ? "-" : "") + std::string(shown);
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
