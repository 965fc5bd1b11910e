#pragma once

#include <optional>
#include <string_view>

// The retail codes printed on goods (EAN-8, UPC-A, EAN-13, GTIN-14) end in a
// check digit worked out by GS1's modulo 10 rule.
namespace corvantis::codes {

// Whether code is all digits and 8, 12, 13 or 14 of them long: a retail
// code whose last digit must be its check digit.
bool is_retail_code(std::string_view code);

// The check digit a retail code should end with (worked from the digits
// before its last), or nothing when code is not a retail code.
std::optional<int> expected_check_digit(std::string_view code);

}  // namespace corvantis::codes
