#include "import/csv_reader.hpp"

#include <array>

#include "base/text.hpp"

namespace corvantis::csv {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The delimiter the first line uses most outside quotes; comma on a tie or
// when it uses none.
char header_delimiter(std::string_view text) {
  std::array<std::size_t, 3> counts{};
  constexpr std::array<char, 3> kCandidates = {',', ';', '\t'};
  bool quoted = false;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
    } else if (!quoted && (c == '\n' || c == '\r')) {
      break;
    } else if (!quoted) {
      for (std::size_t i = 0; i < kCandidates.size(); ++i) counts[i] += c == kCandidates[i];
    }
  }
  std::size_t best = 0;
  for (std::size_t i = 1; i < counts.size(); ++i) {
    if (counts[i] > counts[best]) best = i;
  }
  return kCandidates[best];
}

std::string line_error(std::int64_t line, std::string_view what) {
  return "line " + std::to_string(line) + ": " + std::string(what);
}

// Walks the text one record at a time.
class Reader {
 public:
  Reader(std::string_view text, char delimiter, std::deque<std::string>& unquoted)
      : m_text(text), m_delimiter(delimiter), m_unquoted(unquoted) {}

  bool done() const { return m_at >= m_text.size(); }

  Record next() {
    Record record;
    record.line = m_line;
    // No room is reserved for the header's width: a file with a wide
    // header and short rows would take that width for every row.
    for (;;) {
      const std::string_view field = read_field(record);
      if (field.size() > kMaxFieldBytes && record.error.empty()) {
        record.error = line_error(record.line, "a field is longer than 64 KB");
      }
      record.fields.push_back(field);
      if (done()) return record;
      const char c = m_text[m_at];
      if (c == m_delimiter) {
        ++m_at;
        continue;
      }
      // A line break ends the record.
      take_line_break();
      return record;
    }
  }

 private:
  bool at_line_break() const { return m_text[m_at] == '\n' || m_text[m_at] == '\r'; }

  // Takes LF, CR LF or a lone CR and counts the line.
  void take_line_break() {
    if (m_text[m_at] == '\r' && m_at + 1 < m_text.size() && m_text[m_at + 1] == '\n') ++m_at;
    ++m_at;
    ++m_line;
  }

  // Reads one field up to (not over) the next delimiter or line break.
  std::string_view read_field(Record& record) {
    if (done() || m_text[m_at] != '"') {
      const std::size_t start = m_at;
      while (!done() && m_text[m_at] != m_delimiter && !at_line_break()) ++m_at;
      return m_text.substr(start, m_at - start);
    }
    ++m_at;  // the opening quote
    const std::size_t start = m_at;
    // Set at the first doubled quote: from there on the field is built.
    std::string* built = nullptr;
    std::size_t end = m_at;
    for (;;) {
      if (done()) {
        end = m_at;
        if (record.error.empty()) {
          record.error = line_error(record.line, "a quoted field is not closed");
        }
        break;
      }
      const char c = m_text[m_at];
      if (c == '"') {
        if (m_at + 1 < m_text.size() && m_text[m_at + 1] == '"') {
          if (!built) built = &m_unquoted.emplace_back(m_text.substr(start, m_at - start));
          *built += '"';
          m_at += 2;
          continue;
        }
        end = m_at;
        ++m_at;  // the closing quote
        break;
      }
      // Line breaks inside quotes are kept as written and only counted.
      if (c == '\r' && m_at + 1 < m_text.size() && m_text[m_at + 1] == '\n') {
        if (built) *built += "\r\n";
        m_at += 2;
        ++m_line;
        continue;
      }
      if (c == '\n' || c == '\r') ++m_line;
      if (built) *built += c;
      ++m_at;
    }
    std::string_view field = built ? std::string_view(*built) : m_text.substr(start, end - start);
    // After the closing quote only a delimiter or the end of the record may come.
    if (!done() && m_text[m_at] != m_delimiter && !at_line_break()) {
      if (record.error.empty()) {
        record.error = line_error(record.line, "a quoted field is followed by other text");
      }
      while (!done() && m_text[m_at] != m_delimiter && !at_line_break()) ++m_at;
    }
    return field;
  }

  std::string_view m_text;
  char m_delimiter;
  std::deque<std::string>& m_unquoted;
  std::size_t m_at = 0;
  std::int64_t m_line = 1;
};

bool all_blank(const Record& record) {
  for (std::string_view field : record.fields) {
    if (!is_blank(field)) return false;
  }
  return true;
}

}  // namespace

Result<Table> read_table(std::string_view text) {
  if (text.size() > kMaxTextBytes) return fail("The file is larger than 64 MB");
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());

  Table table;
  table.delimiter = header_delimiter(text);
  Reader reader(text, table.delimiter, table.unquoted);
  if (reader.done()) return fail("The file is empty");
  table.header = reader.next();
  if (!table.header.error.empty()) return fail(table.header.error);
  if (all_blank(table.header)) return fail("The first line of the file holds no column names");

  while (!reader.done()) {
    Record record = reader.next();
    if (record.error.empty() && all_blank(record)) continue;
    if (table.records.size() == kMaxRows) return fail("The file has more than 1,000,000 rows");
    table.records.push_back(std::move(record));
  }
  return table;
}

}  // namespace corvantis::csv
