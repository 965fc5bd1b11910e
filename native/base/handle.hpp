#pragma once

#include <utility>

namespace corvantis {

// A move-only owner of a C resource, released by the C library's own function.
template <class T, auto Release>
class Handle {
 public:
  Handle() = default;
  explicit Handle(T raw) noexcept : m_raw(raw) {}
  Handle(Handle&& other) noexcept : m_raw(std::exchange(other.m_raw, T{})) {}
  Handle& operator=(Handle&& other) noexcept {
    if (this != &other) {
      reset();
      m_raw = std::exchange(other.m_raw, T{});
    }
    return *this;
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { reset(); }

  T get() const noexcept { return m_raw; }
  // For C functions that hand a new resource back through a pointer: lets
  // go of what is held and gives the place to write the new one.
  T* out() noexcept {
    reset();
    return &m_raw;
  }
  explicit operator bool() const noexcept { return m_raw != T{}; }
  void reset() noexcept {
    if (m_raw != T{}) Release(std::exchange(m_raw, T{}));
  }

 private:
  T m_raw{};
};

}  // namespace corvantis
