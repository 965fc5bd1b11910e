#pragma once

#include <string_view>

#include "base/result.hpp"

namespace corvantis {

// Every number the program stores or exports is finite. SQLite keeps an
// infinity as it is (and turns NaN into NULL), after which no stock change
// brings the item back and the export has no number to write. So a command
// whose argument or result would leave the finite range fails with
// "<what> is out of range" and changes nothing.
Result<void> check_in_range(double value, std::string_view what);

// An item's quantity and unit cost, and the stock value made of them as the
// export computes it (which overflows before the product itself does).
Result<void> check_stock_numbers(double quantity, double unit_cost);

// quantity × unit cost kept to cents, halves away from zero, on the doubles
// as computed: the stock value the export, the report and the checks share.
double stock_value(double quantity, double unit_cost);

}  // namespace corvantis
