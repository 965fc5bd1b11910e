#pragma once

#include <string>
#include <string_view>

namespace corvantis {

// Removes leading and trailing Unicode White_Space characters from UTF-8 text.
std::string_view trim_white_space(std::string_view text);

inline bool is_blank(std::string_view text) {
  return trim_white_space(text).empty();
}

// The reason of a movement booked against a reference: base alone when the
// reference is blank, else base, " · " and the trimmed reference.
std::string reason_with_reference(std::string_view base, std::string_view reference);

}  // namespace corvantis
