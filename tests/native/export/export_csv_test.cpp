#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "export/export.hpp"
#include "support/small_disk.hpp"
#include "support/store_fixture.hpp"

namespace corvantis::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

constexpr const char* kHeader =
    "Name,SKU,Category,Quantity,Unit Cost,Unit Price,Low Stock At,Stock Value (cost),Supplier,"
    "Notes\r\n";

class ExportTest : public StoreTest {
 protected:
  // Exports through the scripted dialog to dir/name and answers the file.
  std::string export_file(const std::string& name = "stock.csv") {
    const std::string path = (dir / name).string();
    desktop.save_path = path;
    EXPECT_EQ(ok("export_csv"), nlohmann::json(path).dump());
    return read_file(path);
  }
};

TEST_F(ExportTest, EmptyStoreGivesTheHeaderAlone) {
  const std::string file = export_file();
  EXPECT_EQ(file, kHeader);
  EXPECT_EQ(file.size(), 96u);
}

TEST_F(ExportTest, FullRowInColumnOrder) {
  add_item({{"name", "Bolt M6"},
            {"sku", "B-6"},
            {"category", "Fixings"},
            {"quantity", 12},
            {"unit_cost", 19.99},
            {"unit_price", 25},
            {"low_stock", 5},
            {"supplier", "Würth"},
            {"notes", "zinc"}});
  EXPECT_EQ(export_file(),
            std::string(kHeader) + "Bolt M6,B-6,Fixings,12,19.99,25,5,239.88,Würth,zinc\r\n");
}

TEST_F(ExportTest, NullRowGivesEmptyTextsAndZeros) {
  db->exec(
      "INSERT INTO inventory (name,sku,category,quantity,unit_cost,unit_price,low_stock,"
      "supplier,notes) VALUES (NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL)");
  EXPECT_EQ(export_file(), std::string(kHeader) + ",,,0,0,0,0,0,,\r\n");
}

struct Quoting {
  const char* text;
  const char* field;
};

void PrintTo(const Quoting& q, std::ostream* out) {
  *out << nlohmann::json(q.text).dump();
}

class QuotingTest : public ExportTest, public ::testing::WithParamInterface<Quoting> {};

TEST_P(QuotingTest, TextFieldIsQuotedOnlyForCommaQuoteLfOrCr) {
  add_item({{"name", "n"}, {"notes", GetParam().text}});
  EXPECT_EQ(export_file(), std::string(kHeader) + "n,,,0,0,0,0,0,," + GetParam().field + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QuotingTest,
    ::testing::Values(Quoting{"Widget, large", "\"Widget, large\""},
                      Quoting{"say \"hi\"", "\"say \"\"hi\"\"\""}, Quoting{"\"", "\"\"\"\""},
                      Quoting{"line one\nline two", "\"line one\nline two\""},
                      Quoting{"cr\ronly", "\"cr\ronly\""}, Quoting{"crlf\r\n", "\"crlf\r\n\""},
                      Quoting{"  padded  ", "  padded  "}, Quoting{"=SUM(A1:A9)", "=SUM(A1:A9)"},
                      Quoting{"+1;-2\ttab", "+1;-2\ttab"}, Quoting{"'single'", "'single'"},
                      Quoting{"", ""},
                      Quoting{"Café \u00B7 \U0001F600", "Café \u00B7 \U0001F600"}));

TEST_F(ExportTest, EveryTextColumnIsQuotedTheSameWay) {
  add_item({{"name", "Widget, large"},
            {"sku", "A\"1"},
            {"category", "plain"},
            {"supplier", "line\nbreak"},
            {"notes", "x,y"}});
  EXPECT_EQ(export_file(),
            std::string(kHeader) +
                "\"Widget, large\",\"A\"\"1\",plain,0,0,0,0,0,\"line\nbreak\",\"x,y\"\r\n");
}

struct NumberForm {
  double value;
  std::string text;
};

void PrintTo(const NumberForm& n, std::ostream* out) {
  *out << n.text;
}

class NumberFormTest : public ExportTest, public ::testing::WithParamInterface<NumberForm> {};

TEST_P(NumberFormTest, IsShortestPositionalText) {
  add_item({{"name", "n"}, {"unit_price", GetParam().value}, {"low_stock", GetParam().value}});
  EXPECT_EQ(export_file(), std::string(kHeader) + "n,,,0,0," + GetParam().text + "," +
                               GetParam().text + ",0,,\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NumberFormTest,
    ::testing::Values(NumberForm{12, "12"}, NumberForm{19.99, "19.99"}, NumberForm{0.1, "0.1"},
                      NumberForm{2.5, "2.5"}, NumberForm{-7, "-7"},
                      NumberForm{1e21, "1" + std::string(21, '0')},
                      NumberForm{1.5e-7, "0.00000015"}, NumberForm{123456789.125, "123456789.125"},
                      NumberForm{0.1 + 0.2, "0.30000000000000004"},
                      // Past 2^53 the shortest digits are padded with zeros, not
                      // replaced by the double's exact binary value.
                      NumberForm{1e23, "1" + std::string(23, '0')},
                      NumberForm{1.7976931348623157e308,
                                 "17976931348623157" + std::string(292, '0')},
                      NumberForm{-5e-324, "-0." + std::string(323, '0') + "5"}));

struct StockValue {
  double quantity;
  double unit_cost;
  const char* line;  // from the quantity to the stock value
};

void PrintTo(const StockValue& s, std::ostream* out) {
  *out << s.line;
}

class StockValueTest : public ExportTest, public ::testing::WithParamInterface<StockValue> {};

TEST_P(StockValueTest, IsRoundedToCentsHalvesAwayFromZero) {
  add_item({{"name", "n"}, {"quantity", GetParam().quantity}, {"unit_cost", GetParam().unit_cost}});
  EXPECT_EQ(export_file(), std::string(kHeader) + "n,,," + GetParam().line + ",,\r\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, StockValueTest,
                         ::testing::Values(StockValue{2.5, 0.1, "2.5,0.1,0,0,0.25"},
                                           StockValue{1, 0.125, "1,0.125,0,0,0.13"},
                                           StockValue{-1, 0.125, "-1,0.125,0,0,-0.13"},
                                           StockValue{3, 0.335, "3,0.335,0,0,1.01"},
                                           StockValue{1, 1.005, "1,1.005,0,0,1"},
                                           StockValue{7, 0, "7,0,0,0,0"},
                                           StockValue{3, 1.25, "3,1.25,0,0,3.75"},
                                           StockValue{4, 2.5, "4,2.5,0,0,10"},
                                           StockValue{-2, 1.5, "-2,1.5,0,0,-3"},
                                           StockValue{-0.001, 1, "-0.001,1,0,0,-0"},
                                           StockValue{1, 0.004, "1,0.004,0,0,0"}));

TEST_F(ExportTest, RowsFollowTheBytesOfTheirNamesNullFirst) {
  for (const char* name : {"b", "B", "a"}) add_item({{"name", name}});
  db->exec("INSERT INTO inventory (name,notes) VALUES (NULL,'no name')");
  EXPECT_EQ(export_file(), std::string(kHeader) +
                               ",,,0,0,0,0,0,,no name\r\n"
                               "B,,,0,0,0,0,0,,\r\n"
                               "a,,,0,0,0,0,0,,\r\n"
                               "b,,,0,0,0,0,0,,\r\n");
}

TEST_F(ExportTest, FileHoldsTheStoredBytesAndTheAnswerShowsThePath) {
  db->exec("INSERT INTO inventory (name) VALUES (CAST(x'41ff42' AS TEXT))");
  const std::string path = (dir / "stock-\xff.csv").string();
  desktop.save_path = path;

  const std::string answer = ok("export_csv");

  EXPECT_EQ(read_file(path), std::string(kHeader) +
                                 "A\xff"
                                 "B,,,0,0,0,0,0,,\r\n");
  EXPECT_EQ(answer, "\"" + (dir / "stock-\xEF\xBF\xBD.csv").string() + "\"");
}

TEST_F(ExportTest, CancelAnswersNullAndWritesNoFile) {
  add_item({{"name", "Bolt"}});
  desktop.save_path.reset();
  EXPECT_EQ(ok("export_csv"), "null");
  EXPECT_EQ(desktop.offered_names.size(), 1u);
  EXPECT_THAT(desktop.offered_types, ElementsAre("CSV (*.csv)"));
  EXPECT_THAT(std::vector<std::filesystem::path>(std::filesystem::directory_iterator(dir.path()),
                                                 std::filesystem::directory_iterator()),
              ElementsAre(data_dir()));
}

TEST_F(ExportTest, SavingOverAFileReplacesAllOfIt) {
  write_file(dir / "stock.csv", std::string(100000, 'x'));
  add_item({{"name", "Bolt"}});
  EXPECT_EQ(export_file("stock.csv"), std::string(kHeader) + "Bolt,,,0,0,0,0,0,,\r\n");
}

TEST_F(ExportTest, WriteFailureSaysWhichFileWhatHappenedAndThatNothingWasSaved) {
  struct Case {
    std::filesystem::path path;
    std::string text;
  };
  for (const Case& c :
       {Case{dir / "no-such-folder" / "stock.csv",
             "Could not save stock.csv in " + (dir / "no-such-folder").string() +
                 ": that folder does not exist. Nothing was saved."},
        Case{dir.path(), "Could not save " + dir.path().filename().string() + " in " +
                             dir.path().parent_path().string() +
                             ": a folder of that name is there. Nothing was saved."}}) {
    desktop.save_path = c.path.string();
    EXPECT_EQ(error("export_csv"), c.text) << c.path;
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "no-such-folder"));
}

TEST_F(ExportTest, DiskFullLeavesTheOldFileAsItWasAndNoTemporaryFile) {
  add_item({{"name", "Bolt"}, {"notes", std::string(256 * 1024, 'n')}});
  const SmallDisk disk(dir / "small", 64 * 1024);
  const fs::path target = dir / "small" / "stock.csv";
  std::string old_export = kHeader;
  for (int i = 0; i < 100; ++i) old_export += "Old row " + std::to_string(i) + ",,,1,2,3,4,2,,\r\n";
  write_file(target, old_export);
  desktop.save_path = target.string();

  EXPECT_EQ(error("export_csv"), "Could not save stock.csv in " + (dir / "small").string() + ": " +
                                     disk.full_text() + ". Nothing was saved.");
  EXPECT_EQ(read_file(target), old_export);
  EXPECT_THAT(names_in(dir / "small"), ElementsAre("stock.csv"));
}

// A report's tables as the page composes them for paper, written as CSV
// through the save dialog: the offered name from the title and the local date.
TEST_F(ExportTest, ReportTablesAreWrittenAsCsvBesideAndRenamed) {
  nlohmann::json report = nlohmann::json::parse(R"json({
    "title": "Stock count", "date": "16 December 2026",
    "blocks": [{"heading": "Differences",
                "columns": [{"label": "Item", "right": false, "width": 3},
                            {"label": "Counted", "right": true, "width": 1},
                            {"label": "Difference", "right": true, "width": 1}],
                "rows": [["Bolt, M8 \"long\"", "7", "-3"], ["Caf\u00e9 mug\nblue", "0.5", "+0.5"]]}]
  })json");
  const std::string path = (dir / "count.csv").string();
  write_file(path, std::string(5000, 'x'));
  desktop.save_path = path;
  EXPECT_EQ(ok("export_report_csv", nlohmann::json{{"report", report}}.dump()),
            nlohmann::json(path).dump());
  EXPECT_EQ(read_file(path),
            "Item,Counted,Difference\r\n"
            "\"Bolt, M8 \"\"long\"\"\",7,-3\r\n"
            "\"Caf\u00E9 mug\nblue\",0.5,+0.5\r\n");
  char today[16];
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  std::strftime(today, sizeof today, "%Y-%m-%d", localtime_r(&now, &local));
  EXPECT_THAT(desktop.offered_names, ElementsAre(std::string("stock_count_") + today + ".csv"));
  EXPECT_THAT(desktop.offered_types, ElementsAre("CSV (*.csv)"));
  EXPECT_THAT(names_in(dir.path()), ElementsAre("count.csv", "data"));

  // Two blocks: each headed, an empty line between them.
  report["blocks"].push_back(nlohmann::json::parse(R"json({
    "heading": "Totals",
    "columns": [{"label": "Figure", "right": false, "width": 2},
                {"label": "Value", "right": true, "width": 1}],
    "rows": [["Lines", "2"]]
  })json"));
  ok("export_report_csv", nlohmann::json{{"report", report}}.dump());
  EXPECT_THAT(read_file(path),
              ::testing::EndsWith("+0.5\r\n\r\nTotals\r\nFigure,Value\r\nLines,2\r\n"));
  EXPECT_THAT(read_file(path), ::testing::StartsWith("Differences\r\nItem,Counted,Difference\r\n"));

  desktop.save_path.reset();
  EXPECT_EQ(ok("export_report_csv", nlohmann::json{{"report", report}}.dump()), "null");
  desktop.save_path = db_file().string();
  EXPECT_EQ(error("export_report_csv", nlohmann::json{{"report", report}}.dump()),
            "The inventory's own data file cannot be used for the export");
}

TEST(ReportFileNameTest, TitleInLowerCaseWithOneUnderscoreForEachRunOfOtherCharacters) {
  std::tm noon{};
  noon.tm_year = 2026 - 1900;
  noon.tm_mon = 11;
  noon.tm_mday = 16;
  noon.tm_hour = 12;
  noon.tm_isdst = -1;
  const std::time_t at = std::mktime(&noon);
  const std::pair<const char*, const char*> cases[] = {
      {"Stock count", "stock_count_2026-12-16.csv"},
      {"  Stock count \u00B7 Shelf A/B  ", "stock_count_shelf_a_b_2026-12-16.csv"},
      {"", "report_2026-12-16.csv"},
      {"***", "report_2026-12-16.csv"},
  };
  for (const auto& [title, name] : cases) EXPECT_EQ(report_file_name(title, at), name) << title;
}

// Every spelling of the store's own files, existing or not, is refused, and
// the store reads and writes as before.
TEST_F(ExportTest, TheStoresOwnFilesAreRefused) {
  add_item({{"name", "Bolt"}, {"quantity", 4}});
  fs::create_hard_link(db_file(), dir / "hard-link.csv");
  fs::create_symlink(db_file(), dir / "symlink.csv");
  fs::create_directory_symlink(data_dir(), dir / "alias");
  const std::string stored = read_file(db_file());
  const std::vector<std::string> data_files = names_in(data_dir());

  for (const fs::path& target :
       {db_file(), data_dir() / "inventory.db-journal", data_dir() / "inventory.db-wal",
        data_dir() / "inventory.db-shm", data_dir() / "." / "inventory.db",
        dir / "data" / ".." / "data" / "inventory.db", dir / "hard-link.csv", dir / "symlink.csv",
        dir / "alias" / "inventory.db", dir / "alias" / "inventory.db-journal"}) {
    desktop.save_path = target.string();
    EXPECT_EQ(error("export_csv"), "The inventory's own data file cannot be used for the export")
        << target;
  }

  EXPECT_EQ(read_file(db_file()), stored);
  EXPECT_EQ(names_in(data_dir()), data_files);
  EXPECT_EQ(db->text("PRAGMA integrity_check"), "ok");
  EXPECT_EQ(ok("adjust_stock", R"({"id":1,"change":1,"reason":""})"), "5");
  // A name beside the store that SQLite does not use is an ordinary target.
  EXPECT_EQ(export_file("data/inventory.db.csv"), std::string(kHeader) + "Bolt,,,5,0,0,0,0,,\r\n");
}

TEST_F(ExportTest, ATargetThatIsNotARegularFileIsRefusedWithoutWaiting) {
  const fs::path fifo = dir / "pipe.csv";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  // Nobody reads the FIFO: opening it for writing would wait for ever.
  for (const fs::path& target : {fifo, fs::path("/dev/null")}) {
    desktop.save_path = target.string();
    EXPECT_EQ(error("export_csv"),
              "The chosen file is not a regular file and cannot be used for the export")
        << target;
  }
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_THAT(names_in(dir.path()), ElementsAre("data", "pipe.csv"));
}

TEST_F(ExportTest, WrongStorageClassFailsBeforeTheDialog) {
  add_item({{"name", "Bolt"}});
  db->exec("UPDATE inventory SET quantity='many'");
  desktop.save_path = (dir / "stock.csv").string();
  const std::string text = error("export_csv");
  EXPECT_THAT(text, HasSubstr("quantity"));
  EXPECT_TRUE(desktop.offered_names.empty());
  EXPECT_FALSE(std::filesystem::exists(dir / "stock.csv"));
}

// The date in the default name is the local one. Zones far either side of
// UTC make the local date differ from the UTC date at every hour of the day
// in at least one of the two runs.
TEST_F(ExportTest, DefaultNameCarriesTheLocalDate) {
  const char* saved = std::getenv("TZ");
  const std::optional<std::string> saved_tz =
      saved ? std::optional<std::string>(saved) : std::nullopt;
  for (const char* zone : {"XYZ-14", "XYZ+12", "UTC0"}) {
    ::setenv("TZ", zone, 1);
    ::tzset();
    desktop.offered_names.clear();
    desktop.save_path.reset();
    ok("export_csv");
    ok("export_csv");
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char expected[64];
    std::strftime(expected, sizeof expected, "inventory_%Y-%m-%d.csv", &local);
    EXPECT_THAT(desktop.offered_names, ElementsAre(expected, expected)) << zone;
  }
  if (saved_tz) {
    ::setenv("TZ", saved_tz->c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}

TEST_F(ExportTest, StoreIsFreeWhileTheDialogIsOpen) {
  add_item({{"name", "Bolt"}});
  std::optional<Reply> listed;
  std::optional<Reply> saved;
  desktop.while_dialog_open = [&] {
    listed = invoke(*store, desktop, "list_items", "");
    saved = invoke(*store, desktop, "save_item", R"({"item":{"name":"Added meanwhile"}})");
  };

  const std::string file = export_file();

  ASSERT_TRUE(listed && saved);
  EXPECT_TRUE(listed->ok) << listed->text;
  EXPECT_EQ(listed->text.substr(0, 23), R"([{"id":1,"name":"Bolt",)");
  EXPECT_TRUE(saved->ok) << saved->text;
  // The file text was made before the dialog opened.
  EXPECT_EQ(file, std::string(kHeader) + "Bolt,,,0,0,0,0,0,,\r\n");
  EXPECT_EQ(db->text("SELECT count(*) FROM inventory"), "2");
}

}  // namespace
}  // namespace corvantis::testing
