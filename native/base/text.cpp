#include "base/text.hpp"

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

std::string sku_key(std::string_view sku) {
  std::string key(trim_white_space(sku));
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return key;
}

}  // namespace corvantis
