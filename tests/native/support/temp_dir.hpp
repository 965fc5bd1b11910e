#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace corvantis::testing {

// A fresh directory under the system's temp folder, removed with everything
// in it when the object goes.
class TempDir {
 public:
  TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir();

  const std::filesystem::path& path() const { return m_path; }
  std::filesystem::path operator/(const std::filesystem::path& child) const {
    return m_path / child;
  }

 private:
  std::filesystem::path m_path;
};

// The whole content of a file, or "<missing>" when there is none.
std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& bytes);
// The names in folder, sorted, so that a stray file (a leftover temporary
// one, say) shows in a comparison.
std::vector<std::string> names_in(const std::filesystem::path& folder);

}  // namespace corvantis::testing
