#include "base/file_replace.hpp"

#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace corvantis::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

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
