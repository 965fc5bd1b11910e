#pragma once

#include <sys/resource.h>

#include <csignal>
#include <cstddef>
#include <filesystem>
#include <string>

namespace corvantis::testing {

// A folder where writes run out of room for real once `bytes` are used.
//
// As root (CI here) it is a tmpfs of that size, mounted in a mount namespace
// of the test process's own, so the mount goes with the process even if the
// test dies; writes then fail with ENOSPC. Where mounting is not allowed it
// falls back to the process's file size limit (RLIMIT_FSIZE, SIGXFSZ
// ignored), and writes past `bytes` fail with EFBIG. Either way the kernel
// refuses the write; nothing is simulated. Restored when the object goes.
class SmallDisk {
 public:
  SmallDisk(const std::filesystem::path& folder, std::size_t bytes);
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  ~SmallDisk();

  // What a save that does not fit says happened, in a user's words.
  const std::string& full_text() const { return m_full_text; }

 private:
  std::filesystem::path m_folder;
  bool m_mounted = false;
  rlimit m_saved_limit{};
  void (*m_saved_handler)(int) = SIG_DFL;
  std::string m_full_text;
};

}  // namespace corvantis::testing
