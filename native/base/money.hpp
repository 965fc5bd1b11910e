#pragma once

#include <string>
#include <string_view>

namespace corvantis {

// The symbol the page shows for a currency code ("$" for USD and for no
// code); a code without one is shown as it is.
std::string currency_symbol(std::string_view code);

// An amount to two places after the symbol, as on paper: "$4.50", "-$1.25".
std::string money_text(double amount, std::string_view symbol);

// A unit cost as an amount with the decimals it has, at least two and at
// most four (halves away from zero): "$0.035", "$0.15", "$1.2346". A line
// total made of it then agrees with what is printed beside it.
std::string unit_cost_text(double amount, std::string_view symbol);

// A quantity as written by hand: "3", "2.5", "0.125" (up to 15 digits).
std::string quantity_text(double quantity);

}  // namespace corvantis
