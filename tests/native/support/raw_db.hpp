#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

namespace corvantis::testing {

// A second, independent connection to a database file, used to set up
// states the program never writes itself and to look at what it wrote.
// Values are shown as text: NULL as "NULL", integers and reals in their
// shortest form, blobs as x'..'.
class RawDb {
 public:
  explicit RawDb(const std::filesystem::path& file);
  RawDb(const RawDb&) = delete;
  RawDb& operator=(const RawDb&) = delete;
  ~RawDb();

  // Runs a batch; a failure fails the current test.
  void exec(const std::string& sql);
  // Runs a batch and answers SQLite's error text, or "" when it succeeded.
  std::string try_exec(const std::string& sql);
  // First column of the first row, or "<no row>".
  std::string text(const std::string& sql);
  double real(const std::string& sql);
  // Every row, its values joined by '|'.
  std::vector<std::string> rows(const std::string& sql);
  // Every row of the program's tables and of sqlite_sequence.
  std::string snapshot();

  sqlite3* raw() const { return m_db; }

 private:
  sqlite3* m_db = nullptr;
};

}  // namespace corvantis::testing
