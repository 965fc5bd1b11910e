#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

// Reads CSV text as spreadsheet programs write it (RFC 4180 and the usual
// liberties): fields in double quotes with quotes doubled, delimiters and
// line breaks inside quotes, CR LF or LF (or a lone CR) between records, a
// UTF-8 byte-order mark. The delimiter is the comma, semicolon or tab that
// the header line uses most. Field texts are kept exactly as written.
//
// Fields are views into the text read (or, for a quoted field with doubled
// quotes, into the table's own storage): a table is used while its text lives.
namespace corvantis::csv {

inline constexpr std::size_t kMaxTextBytes = 64 * 1024 * 1024;
inline constexpr std::size_t kMaxRows = 1'000'000;
inline constexpr std::size_t kMaxFieldBytes = 64 * 1024;

struct Record {
  // The line of the text where the record starts; the header is line 1.
  std::int64_t line = 0;
  std::vector<std::string_view> fields;
  // Why the record could not be read as written (a quote left open, text
  // after a closing quote, a field over 64 KB), "line N: ..."; empty if it could.
  std::string error;
};

struct Table {
  char delimiter = ',';
  Record header;
  // The data records in order; records whose fields are all blank (blank
  // lines included) are left out.
  std::vector<Record> records;
  // The texts of quoted fields that had doubled quotes, as read.
  std::deque<std::string> unquoted;
};

// Fails for text over 64 MB, more than 1,000,000 data records, no header,
// or a header that cannot be read.
Result<Table> read_table(std::string_view text);

}  // namespace corvantis::csv
