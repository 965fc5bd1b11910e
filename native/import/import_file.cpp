#include "import/import_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/text.hpp"
#include "base/unique_fd.hpp"
#include "import/csv_reader.hpp"

namespace corvantis::import {

namespace {

// Windows-1252's characters for the bytes 0x80 to 0x9F. The five bytes it
// leaves undefined read as the C1 control characters of the same number,
// as web browsers read them, so no byte of a file is ever refused.
constexpr char32_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

bool looks_like_text(std::string_view bytes) {
  std::size_t controls = 0;
  for (const char byte : bytes) {
    const auto b = static_cast<unsigned char>(byte);
    if (b == 0) return false;
    if ((b < 0x20 && b != '\t' && b != '\n' && b != '\r' && b != '\f') || b == 0x7F) ++controls;
  }
  return controls * 100 <= bytes.size();
}

FileText decode_file_text(std::string bytes) {
  if (is_valid_utf8(bytes)) return {std::move(bytes), "UTF-8"};
  std::string text;
  text.reserve(bytes.size() + bytes.size() / 2);
  for (const char byte : bytes) {
    const auto b = static_cast<unsigned char>(byte);
    append_utf8(text, b >= 0x80 && b < 0xA0 ? kHighControls[b - 0x80] : char32_t{b});
  }
  return {std::move(text), "Windows-1252"};
}

Result<FileText> read_file_text(const std::string& path) {
  const auto cannot = [](int error) {
    return fail(std::string("The file cannot be read: ") + std::strerror(error));
  };
  // O_NONBLOCK: a FIFO or device is refused below instead of waited on.
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd) return cannot(errno);
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return cannot(errno);
  if (!S_ISREG(info.st_mode)) return fail("This is not a file that can be imported");
  if (static_cast<std::uint64_t>(info.st_size) > csv::kMaxTextBytes) {
    return fail("The file is larger than 64 MB");
  }
  std::string bytes;
  bytes.resize(static_cast<std::size_t>(info.st_size));
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd.get(), bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return cannot(errno);
    if (n == 0) break;  // the file shrank while read
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  if (!looks_like_text(bytes)) {
    return fail("This file is not text, so it cannot be imported: choose a CSV file");
  }
  return decode_file_text(std::move(bytes));
}

}  // namespace corvantis::import
