#include "export/csv_writer.hpp"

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

bool append_number(std::string& line, double number) {
  if (!std::isfinite(number)) return false;
  // The shortest digits that read back as the same double come from the
  // scientific form; they are then laid out positionally. (Fixed notation
  // from to_chars would print the exact binary value of large numbers.)
  char buffer[32];
  const auto end =
      std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::scientific).ptr;
  const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
  const std::size_t e = text.find('e');
  std::string_view mantissa = text.substr(0, e);
  int exponent = 0;
  std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), end, exponent);

  if (mantissa.front() == '-') {
    line += '-';
    mantissa.remove_prefix(1);
  }
  char digit_buffer[24];
  std::size_t digit_count = 0;
  for (char c : mantissa) {
    if (c != '.') digit_buffer[digit_count++] = c;
  }
  const std::string_view digits(digit_buffer, digit_count);
  const int size = static_cast<int>(digits.size());
  const int point = exponent + 1;  // digits before the decimal point
  if (point >= size) {
    line += digits;
    line.append(static_cast<std::size_t>(point - size), '0');
  } else if (point <= 0) {
    line += "0.";
    line.append(static_cast<std::size_t>(-point), '0');
    line += digits;
  } else {
    line += digits.substr(0, static_cast<std::size_t>(point));
    line += '.';
    line += digits.substr(static_cast<std::size_t>(point));
  }
  return true;
}

}  // namespace corvantis::csv
