#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace corvantis {

// Writes JSON text straight into a string, keys in the order they are given.
// Texts that are not valid UTF-8 get U+FFFD in place of the bad bytes, so the
// output is always valid JSON; numbers that are not finite are written as null.
class JsonWriter {
 public:
  JsonWriter& begin_object();
  JsonWriter& end_object();
  JsonWriter& begin_array();
  JsonWriter& end_array();
  // Keys are the program's own plain ASCII names and are written unescaped.
  JsonWriter& key(std::string_view name);
  JsonWriter& value(std::string_view text);
  JsonWriter& value(const char* text) { return value(std::string_view(text)); }
  JsonWriter& value(double number);
  JsonWriter& value(std::int64_t number);
  JsonWriter& boolean(bool flag);
  JsonWriter& null();

  // The text written so far, and room for it to grow to `bytes` without
  // being moved (see reserve_large).
  std::size_t size() const { return m_out.size(); }
  void reserve(std::size_t bytes);

  std::string take() { return std::move(m_out); }

 private:
  void separate();

  std::string m_out;
  bool m_after_value = false;
};

// A whole JSON document holding one value.
std::string json_string(std::string_view text);
std::string json_number(double number);
inline constexpr std::string_view kJsonNull = "null";

}  // namespace corvantis
