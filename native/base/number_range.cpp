#include "base/number_range.hpp"

#include <cmath>
#include <string>

namespace corvantis {

Result<void> check_in_range(double value, std::string_view what) {
  if (std::isfinite(value)) return {};
  return fail(std::string(what) + " is out of range");
}

Result<void> check_stock_numbers(double quantity, double unit_cost) {
  return check_in_range(quantity, "quantity")
      .and_then([&] { return check_in_range(unit_cost, "unit cost"); })
      .and_then([&] { return check_in_range(stock_value(quantity, unit_cost), "stock value"); });
}

double stock_value(double quantity, double unit_cost) {
  return std::round(quantity * unit_cost * 100) / 100;
}

}  // namespace corvantis
