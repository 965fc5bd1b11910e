#include "base/json_writer.hpp"

#include <charconv>
#include <cmath>

#include "base/large_buffer.hpp"
#include "base/text.hpp"

namespace corvantis {

namespace {

constexpr char kHex[] = "0123456789abcdef";

void append_escaped(std::string& out, std::string_view text) {
  out += '"';
  std::size_t plain_from = 0;
  const auto flush = [&](std::size_t to) { out.append(text, plain_from, to - plain_from); };
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\' && c < 0x80) {
      ++i;
      continue;
    }
    if (c >= 0x80) {
      const std::size_t length = utf8_sequence_length(text, i);
      if (length != 0) {
        i += length;
        continue;
      }
      flush(i);
      out += "\xEF\xBF\xBD";
      plain_from = ++i;
      continue;
    }
    flush(i);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
    }
    plain_from = ++i;
  }
  flush(text.size());
  out += '"';
}

void append_number(std::string& out, double number) {
  if (!std::isfinite(number)) {
    out += "null";
    return;
  }
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, number).ptr;
  out.append(buffer, end);
}

}  // namespace

void JsonWriter::reserve(std::size_t bytes) {
  reserve_large(m_out, bytes);
}

void JsonWriter::separate() {
  if (m_after_value) m_out += ',';
}

JsonWriter& JsonWriter::begin_object() {
  separate();
  m_out += '{';
  m_after_value = false;
  return *this;
}

JsonWriter& JsonWriter::end_object() {
  m_out += '}';
  m_after_value = true;
  return *this;
}

JsonWriter& JsonWriter::begin_array() {
  separate();
  m_out += '[';
  m_after_value = false;
  return *this;
}

JsonWriter& JsonWriter::end_array() {
  m_out += ']';
  m_after_value = true;
  return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
  separate();
  m_out += '"';
  m_out += name;
  m_out += "\":";
  m_after_value = false;
  return *this;
}

JsonWriter& JsonWriter::value(std::string_view text) {
  separate();
  append_escaped(m_out, text);
  m_after_value = true;
  return *this;
}

JsonWriter& JsonWriter::value(double number) {
  separate();
  append_number(m_out, number);
  m_after_value = true;
  return *this;
}

JsonWriter& JsonWriter::value(std::int64_t number) {
  separate();
  char buffer[24];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, number).ptr;
  m_out.append(buffer, end);
  m_after_value = true;
  return *this;
}

JsonWriter& JsonWriter::boolean(bool flag) {
  separate();
  m_out += flag ? "true" : "false";
  m_after_value = true;
  return *this;
}

JsonWriter& JsonWriter::null() {
  separate();
  m_out += "null";
  m_after_value = true;
  return *this;
}

std::string json_string(std::string_view text) {
  std::string out;
  append_escaped(out, text);
  return out;
}

std::string json_number(double number) {
  std::string out;
  append_number(out, number);
  return out;
}

}  // namespace corvantis
