#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

#include "import/import_file.hpp"
#include "support/store_fixture.hpp"

namespace corvantis::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

struct DecodeCase {
  const char* what;
  std::string bytes;
  std::string text;
  const char* encoding;
};

void PrintTo(const DecodeCase& c, std::ostream* out) {
  *out << c.what;
}

class DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, KeepsUtf8AndReadsAnythingElseAsWindows1252) {
  const import::FileText got = import::decode_file_text(GetParam().bytes);
  EXPECT_EQ(got.text, GetParam().text);
  EXPECT_EQ(got.encoding, GetParam().encoding);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, DecodeTest,
    ::testing::Values(
        DecodeCase{"plain ASCII", "Name,Qty\r\nBolt,5\r\n", "Name,Qty\r\nBolt,5\r\n", "UTF-8"},
        DecodeCase{"UTF-8 with a mark and non-Latin text", "\xEF\xBB\xBFName\n\xE6\xBC\xA2\n",
                   "\xEF\xBB\xBFName\n\xE6\xBC\xA2\n", "UTF-8"},
        DecodeCase{"Latin-1 letters", "Caf\xE9,\xFC", "Caf\xC3\xA9,\xC3\xBC", "Windows-1252"},
        DecodeCase{"the euro sign and quotes of 0x80 to 0x9F", "\x80 \x93x\x94 \x99",
                   "\xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D \xE2\x84\xA2", "Windows-1252"},
        DecodeCase{"an undefined byte reads as its control character", "a\x81", "a\xC2\x81",
                   "Windows-1252"},
        // A UTF-8 sequence cut short makes the whole file Windows-1252.
        DecodeCase{"UTF-8 cut short", "\xC3\xA9 \xC3", "\xC3\x83\xC2\xA9 \xC3\x83",
                   "Windows-1252"}));

class ChooseImportFileTest : public StoreTest {
 protected:
  fs::path write(const std::string& name, const std::string& bytes) {
    const fs::path path = dir / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
};

TEST_F(ChooseImportFileTest, AnswersTheChosenFileAsTextWithItsNameAndEncoding) {
  desktop.open_path = write("Stock list.csv", "Name;Cost\r\nCaf\xE9;2,50\r\n").string();
  const json got = json::parse(ok("choose_import_file"));
  EXPECT_EQ(got, (json{{"file_name", "Stock list.csv"},
                       {"encoding", "Windows-1252"},
                       {"text", "Name;Cost\r\nCaf\xC3\xA9;2,50\r\n"}}));
  EXPECT_THAT(desktop.offered_types, ElementsAre("CSV file (*.csv)"));
}

TEST_F(ChooseImportFileTest, CancelledAnswersNull) {
  desktop.open_path.reset();
  EXPECT_EQ(ok("choose_import_file"), "null");
}

TEST_F(ChooseImportFileTest, RefusesWhatCannotBeReadWithoutWaiting) {
  const fs::path fifo = dir / "pipe.csv";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path large = write("large.csv", "");
  fs::resize_file(large, 64 * 1024 * 1024 + 1);  // sparse: no disk used
  struct Case {
    fs::path path;
    std::string expected;
  };
  for (const Case& c : {Case{fifo, "This is not a file that can be imported"},
                        Case{large, "The file is larger than 64 MB"},
                        Case{dir / "gone.csv", "The file cannot be read"},
                        Case{dir.path(), "This is not a file that can be imported"}}) {
    desktop.open_path = c.path.string();
    EXPECT_THAT(error("choose_import_file"), HasSubstr(c.expected)) << c.path;
  }
}

// A file that is not text is refused as such instead of answered as
// megabytes of escapes.
TEST_F(ChooseImportFileTest, RefusesAFileThatIsNotText) {
  struct Case {
    std::string bytes;
    bool text;
    const char* reason;
  };
  const std::string list = "Name,Qty\r\nBolt,5\r\n";
  const Case cases[] = {
      {list, true, "a CSV list"},
      {list + "Note\tand\fform feed,1\n", true, "tab and form feed are text"},
      {"Name\n" + std::string(300, 'x') + "\x1B", true, "one stray control byte in 300"},
      {list + std::string(1, '\0'), false, "a NUL byte"},
      {std::string(4096, '\x01'), false, "control bytes only"},
      {"Name\n" + std::string(50, 'x') + "\x02\x03\x04", false, "a high share of control bytes"},
      {"PK\x03\x04\x14\x00\x06\x00", false, "a spreadsheet saved as .xlsx (a zip)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    desktop.open_path = write("list.csv", c.bytes).string();
    const Reply reply = call("choose_import_file");
    EXPECT_EQ(reply.ok, c.text) << reply.text;
    if (!c.text) {
      EXPECT_EQ(reply.text, "This file is not text, so it cannot be imported: choose a CSV file");
    }
  }
}

}  // namespace
}  // namespace corvantis::testing
