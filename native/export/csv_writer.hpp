#pragma once

#include <string>
#include <string_view>

namespace corvantis::csv {

// Appends text as one field: quoted, with quotes doubled, only when it holds
// a comma, a double quote, LF or CR.
void append_text(std::string& line, std::string_view text);

// Appends the shortest text that reads back as the same double, in plain
// positional notation (never an exponent); negative zero is "-0". An
// infinity or NaN has no such text: nothing is appended and the answer is
// false.
[[nodiscard]] bool append_number(std::string& line, double number);

}  // namespace corvantis::csv
