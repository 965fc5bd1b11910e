#include "support/tmpfs.hpp"

#include <sys/mount.h>

#include <cerrno>
#include <cstring>

namespace corvantis::testing {

Tmpfs::Tmpfs(const std::filesystem::path& at, std::size_t bytes)
    : m_at(at), m_options("size=" + std::to_string(bytes)) {
  std::filesystem::create_directories(at);
  if (::mount("tmpfs", at.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, m_options.c_str()) == 0) {
    m_mounted = true;
  } else {
    m_why_not = std::string("cannot mount a tmpfs (needs root): ") + std::strerror(errno);
  }
}

Tmpfs::~Tmpfs() {
  if (m_mounted) ::umount2(m_at.c_str(), MNT_DETACH);
}

bool Tmpfs::make_read_only() {
  return m_mounted &&
         ::mount("tmpfs", m_at.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
                 m_options.c_str()) == 0;
}

}  // namespace corvantis::testing
