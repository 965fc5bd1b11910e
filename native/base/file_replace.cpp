#include "base/file_replace.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <system_error>
#include <vector>

namespace corvantis {

namespace fs = std::filesystem;

namespace {

fs::path folder_of(const fs::path& path) {
  const fs::path folder = path.parent_path();
  return folder.empty() ? fs::path(".") : folder;
}

// What went wrong, in the words a user would use.
std::string what_happened(int error) {
  switch (error) {
    case ENOSPC:
      return "the disk is full";
    case EFBIG:
      return "the file is larger than this disk takes";
    case EDQUOT:
      return "your disk quota is used up";
    case EROFS:
      return "the disk can only be read";
    case EACCES:
    case EPERM:
      return "you may not write there";
    case ENOENT:
    case ENOTDIR:
      return "that folder does not exist";
    case EISDIR:
      return "a folder of that name is there";
    case ELOOP:
      return "its links lead round in a circle";
    case ENAMETOOLONG:
      return "the name is too long";
    case EIO:
      return "the disk could not be written";
    default: {
      std::string text = std::strerror(error);
      if (!text.empty()) text[0] = static_cast<char>(std::tolower(text[0]));
      return text;
    }
  }
}

// "Could not save PO-0007.pdf in /media/usb: the disk is full. Nothing was
// saved." for the file the user chose, as chosen.
std::string save_error(const fs::path& chosen, int error) {
  const std::string name = chosen.filename().string();
  return "Could not save " + (name.empty() ? chosen.string() : name) + " in " +
         folder_of(chosen).string() + ": " + what_happened(error) + ". Nothing was saved.";
}

constexpr std::string_view kTempPrefix = ".corvantis-";
constexpr std::string_view kTempSuffix = ".tmp";

// Whether name is one temporary_name() gives.
bool is_temporary_name(std::string_view name) {
  if (name.size() != kTempPrefix.size() + 16 + kTempSuffix.size()) return false;
  if (!name.starts_with(kTempPrefix) || !name.ends_with(kTempSuffix)) return false;
  const std::string_view digits = name.substr(kTempPrefix.size(), 16);
  return std::all_of(digits.begin(), digits.end(),
                     [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

// Temporary files of ours that a writer killed before its rename left in
// folder. A live writer holds a lock on its file, so only the leftovers of
// writers that are gone are removed; what cannot be looked at is left.
void remove_leftovers(const fs::path& folder) {
  DIR* listing = ::opendir(folder.c_str());
  if (!listing) return;
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(listing)) {
    if (is_temporary_name(entry->d_name)) names.emplace_back(entry->d_name);
  }
  ::closedir(listing);
  for (const std::string& name : names) {
    const fs::path path = folder / name;
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd) continue;
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
      continue;
    }
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;  // its writer is at work
    ::unlink(path.c_str());
  }
}

// path with a link as its last part replaced by where the link leads, over
// and over, whether or not the file at the end is there yet: saving "through"
// a link to a file still to be made makes that file, not a file in place of
// the link.
Result<fs::path> follow_links(fs::path path, const fs::path& chosen) {
  for (int hops = 0;; ++hops) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    if (hops == 40) return fail(save_error(chosen, ELOOP));
    std::error_code ec;
    fs::path leads_to = fs::read_symlink(path, ec);
    if (ec) return fail(save_error(chosen, ec.value()));
    if (leads_to.is_relative()) leads_to = folder_of(path) / leads_to;
    path = fs::weakly_canonical(leads_to, ec);
    if (ec) return fail(save_error(chosen, ec.value()));
  }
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
  std::snprintf(name, sizeof name, "%s%08x%08x%s", kTempPrefix.data(), source(), source(),
                kTempSuffix.data());
  return name;
}

}  // namespace

Result<FileReplacement> FileReplacement::begin(const fs::path& target,
                                               std::span<const fs::path> protected_files,
                                               std::string_view purpose) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(target, ec);
  if (ec) return fail(save_error(target, ec.value()));
  // Resolves links in the folders and in the file itself, so the check below
  // and the rename both see the file that is really there.
  auto followed = fs::weakly_canonical(absolute, ec);
  if (ec) return fail(save_error(absolute, ec.value()));
  auto final_file = follow_links(followed, absolute);
  if (!final_file) return fail(final_file.error());
  fs::path resolved = std::move(*final_file);

  std::optional<struct stat> existing;
  struct stat info {};
  if (::stat(resolved.c_str(), &info) == 0) {
    existing = info;
  } else if (errno != ENOENT) {
    return fail(save_error(absolute, errno));
  }

  if (is_protected(resolved, existing, protected_files)) {
    return fail("The inventory's own data file cannot be used for " + std::string(purpose));
  }
  if (existing && S_ISDIR(existing->st_mode)) return fail(save_error(absolute, EISDIR));
  if (existing && !S_ISREG(existing->st_mode)) {
    return fail("The chosen file is not a regular file and cannot be used for " +
                std::string(purpose));
  }

  const fs::path folder = folder_of(resolved);
  remove_leftovers(folder);
  fs::path temp;
  UniqueFd fd;
  for (int attempt = 0; attempt < 100 && !fd; ++attempt) {
    temp = folder / temporary_name();
    // 0666 and the process's umask, as for any new file; O_EXCL never
    // reuses what is there.
    fd = UniqueFd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!fd && errno != EEXIST) return fail(save_error(absolute, errno));
  }
  if (!fd) return fail(save_error(absolute, EEXIST));
  // Held until the descriptor closes, by the process's end at the latest:
  // another save to this folder leaves a locked file alone.
  (void)::flock(fd.get(), LOCK_EX | LOCK_NB);

  FileReplacement replacement(absolute, std::move(resolved), std::move(temp), std::move(fd));
  if (existing) {
    // The replaced file keeps its permissions, and its owner where the
    // process may give it (root exporting over a user's file).
    if (::fchmod(replacement.m_fd.get(), existing->st_mode & 07777) != 0) {
      return fail(save_error(absolute, errno));
    }
    if (::fchown(replacement.m_fd.get(), existing->st_uid, existing->st_gid) != 0) {
      // Not ours to give: the file then belongs to whoever replaced it.
    }
  }
  return replacement;
}

FileReplacement::FileReplacement(FileReplacement&& other) noexcept
    : m_chosen(std::move(other.m_chosen)),
      m_target(std::move(other.m_target)),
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
  if (!m_fd) return fail(save_error(m_chosen, EBADF));
  while (!bytes.empty()) {
    const ssize_t written = ::write(m_fd.get(), bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      discard();
      return fail(save_error(m_chosen, error));
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

Result<void> FileReplacement::commit() {
  if (!m_fd) return fail(save_error(m_chosen, EBADF));
  // Data first, then the name: a crash in between leaves the old file.
  if (::fsync(m_fd.get()) != 0 || m_fd.close() != 0 ||
      ::rename(m_temp.c_str(), m_target.c_str()) != 0) {
    const int error = errno;
    discard();
    return fail(save_error(m_chosen, error));
  }
  m_temp.clear();

  // The rename lives in the folder; without this a power cut can still bring
  // back the old name. Some file systems cannot sync a folder (EINVAL).
  const UniqueFd folder(::open(folder_of(m_target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // The file is there by now; a folder that cannot be flushed is no failure
  // of the save.
  if (folder) (void)::fsync(folder.get());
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
