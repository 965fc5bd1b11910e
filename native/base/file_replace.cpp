#include "base/file_replace.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <system_error>

namespace corvantis {

namespace fs = std::filesystem;

namespace {

std::string system_text(int error) {
  return std::strerror(error);
}

// stat() that follows links; no value when there is nothing at path (or it
// cannot be looked at, which the caller finds out when it writes).
std::optional<struct stat> status_of(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return info;
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

fs::path folder_of(const fs::path& path) {
  const fs::path folder = path.parent_path();
  return folder.empty() ? fs::path(".") : folder;
}

// Whether target (resolved, with what stat found there) is one of the
// protected files: the same inode, or for a protected file that does not
// exist yet (a journal between writes), the same name in the same folder.
bool is_protected(const fs::path& target, const std::optional<struct stat>& target_info,
                  std::span<const fs::path> protected_files) {
  const auto target_folder = status_of(folder_of(target));
  for (const fs::path& file : protected_files) {
    if (const auto info = status_of(file)) {
      if (target_info && same_file(*info, *target_info)) return true;
      continue;
    }
    const auto folder = status_of(folder_of(file));
    if (folder && target_folder && same_file(*folder, *target_folder) &&
        file.filename() == target.filename()) {
      return true;
    }
  }
  return false;
}

// A fresh name in folder, hidden, that nothing else uses.
std::string temporary_name() {
  static std::random_device source;
  char name[40];
  std::snprintf(name, sizeof name, ".corvantis-%08x%08x.tmp", source(), source());
  return name;
}

}  // namespace

Result<FileReplacement> FileReplacement::begin(const fs::path& target,
                                               std::span<const fs::path> protected_files,
                                               std::string_view purpose) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(target, ec);
  if (ec) return fail(ec.message());
  // Resolves links in the folders and in the file itself, so the check below
  // and the rename both see the file that is really there.
  fs::path resolved = fs::weakly_canonical(absolute, ec);
  if (ec) return fail(ec.message());

  std::optional<struct stat> existing;
  struct stat info {};
  if (::stat(resolved.c_str(), &info) == 0) {
    existing = info;
  } else if (errno != ENOENT) {
    return fail(system_text(errno));
  }

  if (is_protected(resolved, existing, protected_files)) {
    return fail("The inventory's own data file cannot be used for " + std::string(purpose));
  }
  if (existing && S_ISDIR(existing->st_mode)) return fail(system_text(EISDIR));
  if (existing && !S_ISREG(existing->st_mode)) {
    return fail("The chosen file is not a regular file and cannot be used for " +
                std::string(purpose));
  }

  const fs::path folder = folder_of(resolved);
  fs::path temp;
  UniqueFd fd;
  for (int attempt = 0; attempt < 100 && !fd; ++attempt) {
    temp = folder / temporary_name();
    // 0666 and the process's umask, as for any new file; O_EXCL never
    // reuses what is there.
    fd = UniqueFd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!fd && errno != EEXIST) return fail(system_text(errno));
  }
  if (!fd) return fail(system_text(EEXIST));

  FileReplacement replacement(std::move(resolved), std::move(temp), std::move(fd));
  if (existing) {
    // The replaced file keeps its permissions, and its owner where the
    // process may give it (root exporting over a user's file).
    if (::fchmod(replacement.m_fd.get(), existing->st_mode & 07777) != 0) {
      return fail(system_text(errno));
    }
    if (::fchown(replacement.m_fd.get(), existing->st_uid, existing->st_gid) != 0) {
      // Not ours to give: the file then belongs to whoever replaced it.
    }
  }
  return replacement;
}

FileReplacement::FileReplacement(FileReplacement&& other) noexcept
    : m_target(std::move(other.m_target)),
      m_temp(std::exchange(other.m_temp, fs::path())),
      m_fd(std::move(other.m_fd)) {}

FileReplacement::~FileReplacement() {
  discard();
}

void FileReplacement::discard() noexcept {
  m_fd.reset();
  if (!m_temp.empty()) {
    ::unlink(m_temp.c_str());
    m_temp.clear();
  }
}

Result<void> FileReplacement::write(std::string_view bytes) {
  if (!m_fd) return fail(system_text(EBADF));
  while (!bytes.empty()) {
    const ssize_t written = ::write(m_fd.get(), bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      discard();
      return fail(system_text(error));
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

Result<void> FileReplacement::commit() {
  if (!m_fd) return fail(system_text(EBADF));
  // Data first, then the name: a crash in between leaves the old file.
  if (::fsync(m_fd.get()) != 0 || m_fd.close() != 0 ||
      ::rename(m_temp.c_str(), m_target.c_str()) != 0) {
    const int error = errno;
    discard();
    return fail(system_text(error));
  }
  m_temp.clear();

  // The rename lives in the folder; without this a power cut can still bring
  // back the old name. Some file systems cannot sync a folder (EINVAL).
  const UniqueFd folder(::open(folder_of(m_target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder && ::fsync(folder.get()) != 0 && errno != EINVAL) return fail(system_text(errno));
  return {};
}

Result<void> replace_file(const fs::path& target, std::string_view bytes,
                          std::span<const fs::path> protected_files, std::string_view purpose) {
  auto file = FileReplacement::begin(target, protected_files, purpose);
  if (!file) return fail(file.error());
  if (auto written = file->write(bytes); !written) return written;
  return file->commit();
}

}  // namespace corvantis
