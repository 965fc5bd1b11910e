#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace corvantis {

// Removes leading and trailing Unicode White_Space characters from UTF-8 text.
std::string_view trim_white_space(std::string_view text);

inline bool is_blank(std::string_view text) {
  return trim_white_space(text).empty();
}

// Length of the well-formed UTF-8 sequence of a non-ASCII lead byte at
// text[i], or 0 if malformed (overlong forms, surrogates and code points past
// U+10FFFF included).
std::size_t utf8_sequence_length(std::string_view text, std::size_t i);

bool is_valid_utf8(std::string_view text);

// The one rule of SKU identity: two SKUs are the same when their texts,
// trimmed of Unicode white space and byte-order marks, are equal with each
// letter lowered by Unicode's simple lower-case mapping (the page's skuKey
// keeps the same rule; tests/cases/sku-keys.json holds both to it). The key
// is the text so trimmed and lowered; SKUs are stored trimmed.
std::string sku_key(std::string_view sku);

// The reason of a movement booked against a reference: base alone when the
// reference is blank, else base, " · " and the trimmed reference.
std::string reason_with_reference(std::string_view base, std::string_view reference);

}  // namespace corvantis
