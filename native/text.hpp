#pragma once

#include <string_view>

namespace corvantis {

// Removes leading and trailing Unicode White_Space characters from UTF-8 text.
std::string_view trim_white_space(std::string_view text);

inline bool is_blank(std::string_view text) {
  return trim_white_space(text).empty();
}

}  // namespace corvantis
