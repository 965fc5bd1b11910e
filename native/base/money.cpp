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

// How a region writes an amount: its decimal mark, the grouping mark in
// money (none in English, whose form is the program's own), the fewest
// digits before the mark that are grouped, and where the symbol (S), the
// minus (-) and the figure (N) go. The page's table (page/rules/region.js)
// is the same.
struct Region {
  std::string_view language;
  std::string_view decimal;
  std::string_view group;
  std::size_t min_group;
  std::string_view pattern;
};

constexpr std::array<Region, 7> kRegions{{{"en", ".", "", 4, "S-N"},
                                          {"de", ",", ".", 4, "-N\u00A0S"},
                                          {"fr", ",", "\u202F", 4, "-N\u00A0S"},
                                          {"es", ",", ".", 5, "-N\u00A0S"},
                                          {"it", ",", ".", 5, "-N\u00A0S"},
                                          {"nl", ",", ".", 4, "S\u00A0-N"},
                                          {"pt-BR", ",", ".", 4, "-S\u00A0N"}}};

const Region& region_of(std::string_view language) {
  for (const Region& region : kRegions) {
    if (region.language == language) return region;
  }
  return kRegions[0];
}

// Whole digits and the fraction's digits ("1234", "50") as the region
// writes them: "1.234,50".
std::string figure(std::string_view whole, std::string_view fraction, const Region& region) {
  std::string out;
  const bool grouped = !region.group.empty() && whole.size() >= region.min_group;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    if (grouped && i > 0 && (whole.size() - i) % 3 == 0) out += region.group;
    out += whole[i];
  }
  if (!fraction.empty()) out.append(region.decimal).append(fraction);
  return out;
}

// The symbol, the sign and the figure in the region's places.
std::string placed(const Region& region, bool negative, std::string_view symbol,
                   std::string_view shown) {
  std::string out;
  for (char c : region.pattern) {
    if (c == 'S') {
      out += symbol;
    } else if (c == 'N') {
      out += shown;
    } else if (c != '-' || negative) {
      out += c;
    }
  }
  return out;
}

// "1234.5678" (digits with a point) as the region writes it.
std::string figure_of(std::string_view digits, const Region& region) {
  const std::size_t point = digits.find('.');
  if (point == std::string_view::npos) return figure(digits, {}, region);
  return figure(digits.substr(0, point), digits.substr(point + 1), region);
}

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

std::string money_text(double amount, std::string_view symbol, std::string_view language) {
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
  const Region& region = region_of(language);
  return placed(region, negative, symbol, figure_of(shown, region));
}

std::string unit_cost_text(double amount, std::string_view symbol, std::string_view language) {
  const double scaled = std::round(std::fabs(amount) * 10000);
  // Costs too large for four places to matter are amounts like any other.
  if (!std::isfinite(scaled) || scaled >= 1e15 || std::fmod(scaled, 100) == 0) {
    return money_text(amount, symbol, language);
  }
  const int places = std::fmod(scaled, 10) != 0 ? 4 : 3;
  char digits[64];
  std::snprintf(digits, sizeof digits, "%.*f", places, scaled / 10000);
  // The sign and the symbol placed as for any amount.
  const Region& region = region_of(language);
  return placed(region, amount < 0, symbol, figure_of(digits, region));
}

std::string quantity_text(double quantity, std::string_view language) {
  char digits[64];
  std::snprintf(digits, sizeof digits, "%.15g", quantity == 0 ? 0.0 : quantity);
  std::string text(digits);
  const std::size_t point = text.find('.');
  if (point != std::string::npos) text.replace(point, 1, region_of(language).decimal);
  return text;
}

}  // namespace corvantis
