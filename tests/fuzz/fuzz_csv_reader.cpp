// Feeds arbitrary bytes to the file decoding of the import, to its CSV
// reader, and each header and cell to the column mapping and the number
// reading.
//
// The decoded text is always valid UTF-8, and bytes that were UTF-8 already
// come out unchanged.
//
// Beyond the sanitizers, what is read is checked: records come in line order
// after the header, a record that reads has no error text, and writing the
// fields out again as plain CSV and reading that gives the same fields.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.hpp"
#include "import/csv_reader.hpp"
#include "import/import_fields.hpp"
#include "import/import_file.hpp"

namespace {

[[noreturn]] void finding(const char* what, std::string_view detail = {}) {
  std::fprintf(stderr, "%s %.*s\n", what, static_cast<int>(detail.size()), detail.data());
  std::abort();
}

// Quotes every field that could be read otherwise: one holding a delimiter
// of any kind, a quote or a line break, or one that starts with a
// byte-order mark (which the reader takes off the start of the text).
void append_field(std::string& out, std::string_view field) {
  const bool quote =
      field.find_first_of(",;\t\"\r\n") != std::string::npos || field.starts_with("\xEF\xBB\xBF");
  if (!quote) {
    out += field;
    return;
  }
  out += '"';
  for (char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void append_record(std::string& out, const std::vector<std::string_view>& fields) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += ',';
    append_field(out, fields[i]);
  }
  out += "\r\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto decoded = corvantis::import::decode_file_text(std::string(text));
  if (!corvantis::is_valid_utf8(decoded.text)) finding("the decoded text is not UTF-8");
  if (corvantis::is_valid_utf8(text) && decoded.text != text) finding("UTF-8 text was changed");
  auto table = corvantis::csv::read_table(text);
  if (!table) {
    if (table.error().empty()) finding("a refusal without a reason");
    return 0;
  }

  bool all_read = true;
  std::int64_t last_line = table->header.line;
  for (const auto& record : table->records) {
    if (record.line <= last_line) finding("records out of line order");
    last_line = record.line;
    all_read = all_read && record.error.empty();
  }

  const auto columns = corvantis::import::recognise_columns(*table);
  if (columns.size() != table->header.fields.size()) finding("a column lost");
  for (const auto& record : table->records) {
    for (std::string_view cell : record.fields) {
      auto number = corvantis::import::read_number(cell, "Qty", table->delimiter == ';');
      if (!number && number.error().empty()) finding("a number refused without a reason");
    }
  }

  // The same fields written out again read back the same.
  if (!all_read) return 0;
  std::string again;
  append_record(again, table->header.fields);
  for (const auto& record : table->records) append_record(again, record.fields);
  auto reread = corvantis::csv::read_table(again);
  if (!reread) finding("what was read does not read again:", reread.error());
  if (reread->header.fields != table->header.fields) finding("the header reads differently");
  if (reread->records.size() != table->records.size()) finding("a record appeared or went");
  for (std::size_t i = 0; i < table->records.size(); ++i) {
    if (reread->records[i].fields != table->records[i].fields)
      finding("a record reads differently");
  }
  return 0;
}
