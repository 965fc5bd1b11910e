#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace corvantis::testing {

// A small tmpfs mounted at a folder for the life of the object, to meet a
// full disk or a read-only file system for real. Needs root; mounted()
// says whether it worked, and why not.
class Tmpfs {
 public:
  Tmpfs(const std::filesystem::path& at, std::size_t bytes);
  Tmpfs(const Tmpfs&) = delete;
  Tmpfs& operator=(const Tmpfs&) = delete;
  ~Tmpfs();

  bool mounted() const { return m_mounted; }
  const std::string& why_not() const { return m_why_not; }
  // Makes the file system read-only from now on; false if that failed.
  bool make_read_only();

 private:
  std::filesystem::path m_at;
  std::string m_options;
  bool m_mounted = false;
  std::string m_why_not;
};

}  // namespace corvantis::testing
