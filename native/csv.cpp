#include "csv.hpp"

#include <charconv>
#include <cmath>

namespace corvantis::csv {

void append_text(std::string& line, std::string_view text) {
  if (text.find_first_of(",\"\n\r") == std::string_view::npos) {
    line += text;
    return;
  }
  line += '"';
  for (char c : text) {
    if (c == '"') line += '"';
    line += c;
  }
  line += '"';
}

void append_number(std::string& line, double number) {
  // Fixed notation without a precision gives the shortest digits that read
  // back as the same double, never an exponent. 1e308 needs 309 digits.
  char buffer[400];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::fixed);
  line.append(buffer, end.ptr);
}

double stock_value(double quantity, double unit_cost) {
  return std::round(quantity * unit_cost * 100) / 100;
}

}  // namespace corvantis::csv
