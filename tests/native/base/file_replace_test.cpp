#include "base/file_replace.hpp"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/small_disk.hpp"
#include "support/temp_dir.hpp"
#include "support/tmpfs.hpp"

namespace corvantis::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

mode_t mode_of(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

TEST(FileReplace, ReplacedFileKeepsItsPermissions) {
  TempDir dir;
  write_file(dir / "private.csv", "old");
  fs::permissions(dir / "private.csv", fs::perms::owner_read | fs::perms::owner_write);

  ASSERT_TRUE(replace_file(dir / "private.csv", "new", {}, "the test"));

  EXPECT_EQ(read_file(dir / "private.csv"), "new");
  EXPECT_EQ(mode_of(dir / "private.csv"), 0600u);
}

TEST(FileReplace, NewFileGetsTheUsualModeUnderTheUmask) {
  TempDir dir;
  const mode_t umask = ::umask(022);
  const bool written = bool(replace_file(dir / "new.csv", "text", {}, "the test"));
  ::umask(umask);

  ASSERT_TRUE(written);
  EXPECT_EQ(mode_of(dir / "new.csv"), 0644u);
}

// A link is followed: the file it leads to gets the new content and the
// link stays a link.
TEST(FileReplace, SymbolicLinkLeadsToTheFileReplaced) {
  TempDir dir;
  fs::create_directory(dir / "real");
  write_file(dir / "real" / "stock.csv", "old");
  fs::create_symlink(dir / "real" / "stock.csv", dir / "link.csv");

  ASSERT_TRUE(replace_file(dir / "link.csv", "new", {}, "the test"));

  EXPECT_TRUE(fs::is_symlink(dir / "link.csv"));
  EXPECT_EQ(read_file(dir / "real" / "stock.csv"), "new");
  EXPECT_THAT(names_in(dir / "real"), ElementsAre("stock.csv"));
}

// A link to a file still to be made: the file is made where the link
// leads, relative to the link's folder, and the link stays a link.
TEST(FileReplace, SymbolicLinkToAFileNotThereYetMakesThatFile) {
  TempDir dir;
  fs::create_directory(dir / "real");
  fs::create_symlink(dir / "real" / "stock.csv", dir / "link.csv");
  fs::create_symlink("real/next.csv", dir / "relative.csv");
  // A link to a link to a file not there.
  fs::create_symlink(dir / "relative.csv", dir / "twice.csv");

  ASSERT_TRUE(replace_file(dir / "link.csv", "one", {}, "the test"));
  ASSERT_TRUE(replace_file(dir / "twice.csv", "two", {}, "the test"));

  for (const char* link : {"link.csv", "relative.csv", "twice.csv"}) {
    EXPECT_TRUE(fs::is_symlink(dir / link)) << link;
  }
  EXPECT_EQ(read_file(dir / "real" / "stock.csv"), "one");
  EXPECT_EQ(read_file(dir / "real" / "next.csv"), "two");
  EXPECT_THAT(names_in(dir / "real"), ElementsAre("next.csv", "stock.csv"));
}

// Each failure says which file, what happened in plain words, and that
// nothing was saved; the folder is left as it was.
TEST(FileReplace, FailuresSayWhichFileAndWhatHappened) {
  TempDir dir;
  fs::create_symlink(dir / "b.csv", dir / "a.csv");
  fs::create_symlink(dir / "a.csv", dir / "b.csv");
  fs::create_directory(dir / "folder.csv");
  const std::string in = " in " + dir.path().string() + ": ";
  struct Case {
    fs::path target;
    std::string text;
  };
  for (const Case& c : {
           Case{dir / "a.csv", "Could not save a.csv" + in +
                                   "its links lead round in a circle. Nothing was saved."},
           Case{dir / "folder.csv", "Could not save folder.csv" + in +
                                        "a folder of that name is there. Nothing was saved."},
           Case{dir / "gone" / "x.pdf", "Could not save x.pdf in " + (dir / "gone").string() +
                                            ": that folder does not exist. Nothing was saved."},
       }) {
    auto refused = replace_file(c.target, "text", {}, "the test");
    ASSERT_FALSE(refused) << c.target;
    EXPECT_EQ(refused.error(), c.text);
  }
  EXPECT_THAT(names_in(dir.path()), ElementsAre("a.csv", "b.csv", "folder.csv"));

  // A full disk and one that can only be read, for real.
  Tmpfs disk(dir / "usb", 64 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << disk.why_not();
  auto full =
      replace_file(dir / "usb" / "PO-0007.pdf", std::string(256 * 1024, 'x'), {}, "the test");
  ASSERT_FALSE(full);
  EXPECT_EQ(full.error(), "Could not save PO-0007.pdf in " + (dir / "usb").string() +
                              ": the disk is full. Nothing was saved.");
  ASSERT_TRUE(disk.make_read_only());
  auto read_only = replace_file(dir / "usb" / "PO-0007.pdf", "x", {}, "the test");
  ASSERT_FALSE(read_only);
  EXPECT_EQ(read_only.error(), "Could not save PO-0007.pdf in " + (dir / "usb").string() +
                                   ": the disk can only be read. Nothing was saved.");
  EXPECT_THAT(names_in(dir / "usb"), ElementsAre());
}

// A writer killed between writing and renaming leaves its temporary file;
// the next save to that folder removes it, but never the file of a writer
// still at work.
TEST(FileReplace, LeftoversOfAKilledWriterGoOnTheNextSave) {
  TempDir dir;
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    auto file = FileReplacement::begin(dir / "big.pdf", {}, "the test");
    if (file && file->write(std::string(100000, 'x'))) ::kill(::getpid(), SIGKILL);
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  auto left = names_in(dir.path());
  ASSERT_EQ(left.size(), 1u);
  EXPECT_TRUE(left[0].starts_with(".corvantis-")) << left[0];

  auto at_work = FileReplacement::begin(dir / "later.pdf", {}, "the test");
  ASSERT_TRUE(at_work) << at_work.error();
  // Not ours: a name of another pattern stays.
  write_file(dir / ".corvantis-notes.tmp", "kept");
  ASSERT_TRUE(replace_file(dir / "small.pdf", "pdf", {}, "the test"));

  EXPECT_THAT(names_in(dir.path()),
              UnorderedElementsAre(".corvantis-notes.tmp", at_work->temp_path().filename().string(),
                                   "small.pdf"));
  ASSERT_TRUE(at_work->write("later"));
  ASSERT_TRUE(at_work->commit());
  EXPECT_EQ(read_file(dir / "later.pdf"), "later");
}

TEST(FileReplace, DroppedBeforeCommitLeavesTheTargetAndNoTemporaryFile) {
  TempDir dir;
  write_file(dir / "stock.csv", "old content");
  {
    auto file = FileReplacement::begin(dir / "stock.csv", {}, "the test");
    ASSERT_TRUE(file) << file.error();
    ASSERT_TRUE(file->write("half of the new"));
    EXPECT_EQ(file->temp_path().parent_path(), dir.path());
    EXPECT_EQ(read_file(file->temp_path()), "half of the new");
  }
  EXPECT_EQ(read_file(dir / "stock.csv"), "old content");
  EXPECT_THAT(names_in(dir.path()), ElementsAre("stock.csv"));
}

TEST(FileReplace, ProtectedFileNotThereYetIsRefusedByFolderAndName) {
  TempDir dir;
  fs::create_directory(dir / "store");
  const std::vector<fs::path> protected_files{dir / "store" / "db", dir / "store" / "db-journal"};
  write_file(protected_files[0], "data");
  fs::create_directory_symlink(dir / "store", dir / "alias");

  auto refused = replace_file(dir / "alias" / "db-journal", "csv", protected_files, "the test");

  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "The inventory's own data file cannot be used for the test");
  EXPECT_THAT(names_in(dir / "store"), ElementsAre("db"));
}

}  // namespace
}  // namespace corvantis::testing
