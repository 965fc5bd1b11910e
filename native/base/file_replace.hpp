#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "base/unique_fd.hpp"

namespace corvantis {

// A new version of a file, written as a temporary file in the target's folder
// and renamed over the target only once all of it is on disk. Until then the
// target keeps every byte it had; a replacement that is dropped before
// commit() removes its temporary file.
//
//   auto file = FileReplacement::begin(path, store.own_files(), "the export");
//   if (!file) return fail(file.error());
//   if (auto done = file->write(text); !done) return fail(done.error());
//   if (auto done = file->commit(); !done) return fail(done.error());
class FileReplacement {
 public:
  // Checks the target and creates an empty temporary file beside it.
  //
  // A symbolic link is followed, also to a file not there yet: the file it
  // leads to is replaced or made, and the link stays. Refused,
  // with a text ending in "cannot be used for <purpose>":
  // - any of `protected_files` (the store's file and its companions), matched
  //   by device and inode, and for a file not there yet by folder (device and
  //   inode) and name, so no other spelling of the path gets past;
  // - a target that is there but is not a regular file (a FIFO, a device, a
  //   socket). It is never opened, so it cannot make the call wait.
  // Other failures, here and on writing, say which file, what happened in
  // plain words and that nothing was saved: "Could not save PO-0007.pdf in
  // /media/usb: the disk is full. Nothing was saved."
  //
  // Temporary files of ours that a writer killed before its rename left in
  // the folder are removed first; a writer still at work keeps its own.
  static Result<FileReplacement> begin(const std::filesystem::path& target,
                                       std::span<const std::filesystem::path> protected_files,
                                       std::string_view purpose);

  FileReplacement(FileReplacement&& other) noexcept;
  FileReplacement& operator=(FileReplacement&&) = delete;
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;
  ~FileReplacement();

  // Appends bytes to the temporary file.
  Result<void> write(std::string_view bytes);

  // Flushes the temporary file to disk, renames it over the target and
  // flushes the folder, so the new name survives a power cut. On a failure
  // before the rename the temporary file is removed and the target is as it
  // was. Called once.
  Result<void> commit();

  // The temporary file, for writers that need a path of their own (SQLite's
  // backup, for one) rather than write(). Its descriptor stays open here.
  const std::filesystem::path& temp_path() const { return m_temp; }
  int fd() const { return m_fd.get(); }
  // The file that commit() replaces, symbolic links resolved.
  const std::filesystem::path& target() const { return m_target; }

 private:
  FileReplacement(std::filesystem::path chosen, std::filesystem::path target,
                  std::filesystem::path temp, UniqueFd fd)
      : m_chosen(std::move(chosen)),
        m_target(std::move(target)),
        m_temp(std::move(temp)),
        m_fd(std::move(fd)) {}
  void discard() noexcept;

  std::filesystem::path m_chosen;  // as the user named it, for messages
  std::filesystem::path m_target;
  std::filesystem::path m_temp;  // empty once committed or discarded
  UniqueFd m_fd;
};

// The whole of bytes as the new content of target: begin, write, commit.
Result<void> replace_file(const std::filesystem::path& target, std::string_view bytes,
                          std::span<const std::filesystem::path> protected_files,
                          std::string_view purpose);

}  // namespace corvantis
