#include "support/small_disk.hpp"

#include <sched.h>
#include <sys/mount.h>

#include <cstring>
#include <stdexcept>

namespace corvantis::testing {

namespace {

// A mount namespace for this process alone, its mounts no longer shared
// with the rest of the machine. Once per process is enough.
bool own_mount_namespace() {
  static const bool done = ::unshare(CLONE_NEWNS) == 0 &&
                           ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  return done;
}

}  // namespace

SmallDisk::SmallDisk(const std::filesystem::path& folder, std::size_t bytes) : m_folder(folder) {
  std::filesystem::create_directories(folder);
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
  if (own_mount_namespace() &&
      ::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0) {
    m_mounted = true;
    m_full_text = "the disk is full";
    return;
  }
  if (::getrlimit(RLIMIT_FSIZE, &m_saved_limit) != 0) throw std::runtime_error("getrlimit");
  rlimit small = m_saved_limit;
  small.rlim_cur = bytes;
  if (::setrlimit(RLIMIT_FSIZE, &small) != 0) throw std::runtime_error("setrlimit");
  m_saved_handler = std::signal(SIGXFSZ, SIG_IGN);
  m_full_text = "the file is larger than this disk takes";
}

SmallDisk::~SmallDisk() {
  if (m_mounted) {
    ::umount2(m_folder.c_str(), MNT_DETACH);
  } else {
    ::setrlimit(RLIMIT_FSIZE, &m_saved_limit);
    std::signal(SIGXFSZ, m_saved_handler);
  }
}

}  // namespace corvantis::testing
