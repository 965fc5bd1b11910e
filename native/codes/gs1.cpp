#include "codes/gs1.hpp"

#include <algorithm>

namespace corvantis::codes {

bool is_retail_code(std::string_view code) {
  const std::size_t length = code.size();
  if (length != 8 && length != 12 && length != 13 && length != 14) return false;
  return std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<int> expected_check_digit(std::string_view code) {
  if (!is_retail_code(code)) return std::nullopt;
  // From the digit left of the check digit leftwards, weights 3, 1, 3, …
  int sum = 0;
  int weight = 3;
  for (std::size_t i = code.size() - 1; i-- > 0;) {
    sum += (code[i] - '0') * weight;
    weight = 4 - weight;
  }
  return (10 - sum % 10) % 10;
}

}  // namespace corvantis::codes
