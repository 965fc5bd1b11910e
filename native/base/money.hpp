#pragma once

#include <span>
#include <string>
#include <string_view>

namespace corvantis {

struct Currency {
  std::string_view code;
  std::string_view symbol;
};

// The currencies a business can keep its money in, with the symbol the
// program writes before an amount: the one table the core reads (the
// page's table and the Business dialog's choices are held to the same list
// by tests/cases/currencies.tsv).
std::span<const Currency> currencies();

// The symbol for a currency code ("$" for USD and for no code); a code
// without one is shown as it is.
std::string currency_symbol(std::string_view code);

// An amount as the page shows it: in English the symbol, a minus after it,
// two places rounded half away from zero on the amount's exact value
// ("$4.50", "$-1.25", 0.125 as "$0.13"); an amount that rounds to zero has
// no sign. In another interface language (base/languages.hpp) the
// region's grouping, decimal mark and symbol place: "1.234,50 €" in
// German, "R$ 1.234,50" in Brazilian Portuguese (the page's table is the
// same: tests/cases/money-regions.tsv holds both to it).
std::string money_text(double amount, std::string_view symbol, std::string_view language = "en");

// A unit cost as an amount with the decimals it has, at least two and at
// most four (halves away from zero): "$0.035", "$0.15", "$1.2346". A line
// total made of it then agrees with what is printed beside it.
std::string unit_cost_text(double amount, std::string_view symbol,
                           std::string_view language = "en");

// A quantity as written by hand: "3", "2.5", "0.125" (up to 15 digits), with
// the region's decimal mark ("2,5" in German).
std::string quantity_text(double quantity, std::string_view language = "en");

}  // namespace corvantis
