#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json_writer.hpp"
#include "store/size_hint.hpp"
#include "store/sql.hpp"

namespace corvantis {

// Reads the columns of one row with the records' NULL rules (no text → "",
// no number → 0) and remembers the first column that holds a value of the
// wrong kind; after that, reads give the defaults and error() tells why.
class RowReader {
 public:
  explicit RowReader(const sql::Statement& row) : m_row(row) {}

  std::int64_t integer(int column) { return take(m_row.integer(column), std::int64_t{0}); }
  double number(int column) {
    return take(m_row.optional_number(column), std::optional<double>{}).value_or(0.0);
  }
  std::optional<double> optional_number(int column) {
    return take(m_row.optional_number(column), std::optional<double>{});
  }
  std::string_view text(int column) {
    return take(m_row.optional_text(column), std::optional<std::string_view>{}).value_or("");
  }
  std::optional<std::string_view> optional_text(int column) {
    return take(m_row.optional_text(column), std::optional<std::string_view>{});
  }

  bool ok() const { return !m_error; }
  const std::string& error() const { return *m_error; }

 private:
  template <class T>
  T take(Result<T> read, T fallback) {
    if (m_error) return fallback;
    if (!read) {
      m_error = std::move(read.error());
      return fallback;
    }
    return std::move(*read);
  }

  const sql::Statement& m_row;
  std::optional<std::string> m_error;
};

// Steps through every row of statement and answers the JSON array of what
// write_row(out, row) writes for each; the first failing row fails it whole.
// When the caller knows about how many rows there are (expected_rows), the
// text is given its room once, after the first few rows, rather than grown
// and copied step by step.
template <class WriteRow>
Result<std::string> json_array_of_rows(sql::Statement& statement, WriteRow write_row,
                                       std::size_t expected_rows = 0) {
  JsonWriter out;
  out.begin_array();
  std::size_t rows = 0;
  for (;;) {
    auto has_row = statement.step();
    if (!has_row) return fail(has_row.error());
    if (!*has_row) break;
    RowReader row(statement);
    write_row(out, row);
    if (!row.ok()) return fail(row.error());
    if (++rows == kSizingRows && expected_rows > rows) {
      out.reserve(estimated_size(out.size(), rows, expected_rows));
    }
  }
  out.end_array();
  return out.take();
}

// Answers the JSON of what write_row(out, row) writes for the first row of
// statement, or "Query returned no rows" when there is none.
template <class WriteRow>
Result<std::string> json_of_first_row(sql::Statement& statement, WriteRow write_row) {
  auto has_row = statement.step();
  if (!has_row) return fail(has_row.error());
  if (!*has_row) return fail("Query returned no rows");
  JsonWriter out;
  RowReader row(statement);
  write_row(out, row);
  if (!row.ok()) return fail(row.error());
  return out.take();
}

}  // namespace corvantis
