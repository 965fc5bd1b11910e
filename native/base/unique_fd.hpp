#pragma once

#include <unistd.h>

#include <utility>

namespace corvantis {

// A move-only owner of a file descriptor. Descriptor 0 is a real one, so
// "none" is -1 and Handle, which takes T{} for none, does not fit.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) noexcept : m_fd(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      reset();
      m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }

  int get() const noexcept { return m_fd; }
  explicit operator bool() const noexcept { return m_fd >= 0; }

  // Closes now and answers close()'s own result, for callers that must know
  // the data reached the file system (0, or -1 with errno set).
  int close() noexcept { return m_fd >= 0 ? ::close(std::exchange(m_fd, -1)) : 0; }
  void reset() noexcept { close(); }

 private:
  int m_fd = -1;
};

}  // namespace corvantis
