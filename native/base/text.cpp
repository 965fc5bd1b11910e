#include "base/text.hpp"

#include <locale.h>
#include <wctype.h>

#include <cstdint>

namespace corvantis {

namespace {

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// Decodes the well-formed character at the front of text; length 0 when the
// bytes there are not a character (such bytes never count as white space).
struct Decoded {
  char32_t code = 0;
  std::size_t length = 0;
};

Decoded decode_front(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(0);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || length > text.size()) return {};
  char32_t code = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return {};
    code = (code << 6) | (byte(i) & 0x3F);
  }
  return {code, length};
}

// The start of the character that ends at text.end(), if there is one.
std::size_t last_character_start(std::string_view text) {
  std::size_t start = text.size() - 1;
  while (start > 0 && text.size() - start < 4 &&
         (static_cast<std::uint8_t>(text[start]) & 0xC0) == 0x80) {
    --start;
  }
  return start;
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
  while (!text.empty()) {
    const Decoded front = decode_front(text);
    if (front.length == 0 || !is_white_space(front.code)) break;
    text.remove_prefix(front.length);
  }
  while (!text.empty()) {
    const std::size_t start = last_character_start(text);
    const Decoded back = decode_front(text.substr(start));
    if (back.length != text.size() - start || !is_white_space(back.code)) break;
    text.remove_suffix(back.length);
  }
  return text;
}

std::string reason_with_reference(std::string_view base, std::string_view reference) {
  const std::string_view trimmed = trim_white_space(reference);
  std::string reason(base);
  if (!trimmed.empty()) reason.append(" \u00B7 ").append(trimmed);
  return reason;
}

// Length of the well-formed UTF-8 sequence at text[i], or 0 if malformed
// (overlong forms, surrogates and code points past U+10FFFF included).
std::size_t utf8_sequence_length(std::string_view text, std::size_t i) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = b(i);
  const std::size_t left = text.size() - i;
  const auto cont = [&](std::size_t k) { return (b(k) & 0xC0) == 0x80; };
  if (lead >= 0xC2 && lead <= 0xDF) return left >= 2 && cont(i + 1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (left < 3 || !cont(i + 1) || !cont(i + 2)) return 0;
    if (lead == 0xE0 && b(i + 1) < 0xA0) return 0;
    if (lead == 0xED && b(i + 1) > 0x9F) return 0;
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (left < 4 || !cont(i + 1) || !cont(i + 2) || !cont(i + 3)) return 0;
    if (lead == 0xF0 && b(i + 1) < 0x90) return 0;
    if (lead == 0xF4 && b(i + 1) > 0x8F) return 0;
    return 4;
  }
  return 0;
}

bool is_valid_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const std::size_t length = utf8_sequence_length(text, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

namespace {

void append_utf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xc0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3f));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xe0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (code & 0x3f));
  } else {
    out += static_cast<char>(0xf0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3f));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (code & 0x3f));
  }
}

}  // namespace

std::string sku_key(std::string_view sku) {
  // C.UTF-8's character table, whatever the process's locale is.
  static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
  // A byte-order mark left from a file's start is no part of a code.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  std::string_view text = trim_white_space(sku);
  for (bool more = true; more;) {
    more = false;
    if (text.starts_with(kByteOrderMark)) {
      text.remove_prefix(kByteOrderMark.size());
      more = true;
    }
    if (text.ends_with(kByteOrderMark)) {
      text.remove_suffix(kByteOrderMark.size());
      more = true;
    }
    if (more) text = trim_white_space(text);
  }
  std::string key;
  key.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      key += (byte >= 'A' && byte <= 'Z') ? static_cast<char>(byte - 'A' + 'a') : text[i];
      ++i;
      continue;
    }
    const std::size_t length = utf8_sequence_length(text, i);
    if (length == 0 || utf8 == locale_t{}) {  // not UTF-8: kept byte for byte
      key += text[i++];
      continue;
    }
    char32_t code = byte & (0xff >> (length + 1));
    for (std::size_t k = 1; k < length; ++k) {
      code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3f);
    }
    const auto lowered = static_cast<char32_t>(towlower_l(static_cast<wint_t>(code), utf8));
    append_utf8(key, lowered);
    i += length;
  }
  return key;
}

}  // namespace corvantis
