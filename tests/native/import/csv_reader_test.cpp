#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "import/csv_reader.hpp"

namespace corvantis::csv {
namespace {

using ::testing::ElementsAre;
using Fields = std::vector<std::string>;

struct Line {
  std::int64_t line;
  Fields fields;
  bool operator==(const Line&) const = default;
};

// The reader's fields are views; the cases compare their texts.
Fields texts(const std::vector<std::string_view>& fields) {
  return Fields(fields.begin(), fields.end());
}

void PrintTo(const Line& l, std::ostream* out) {
  *out << "line " << l.line << ":";
  for (const auto& f : l.fields) *out << " [" << f << "]";
}

struct Case {
  const char* what;
  std::string text;
  char delimiter;
  Fields header;
  std::vector<Line> records;
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.what;
}

class ReadTest : public ::testing::TestWithParam<Case> {};

TEST_P(ReadTest, GivesTheFieldsAsWrittenWithTheLineEachRowStartsOn) {
  auto table = read_table(GetParam().text);
  ASSERT_TRUE(table) << table.error();
  EXPECT_EQ(table->delimiter, GetParam().delimiter);
  EXPECT_EQ(texts(table->header.fields), GetParam().header);
  std::vector<Line> got;
  for (const Record& record : table->records) {
    EXPECT_EQ(record.error, "") << "line " << record.line;
    got.push_back({record.line, texts(record.fields)});
  }
  EXPECT_EQ(got, GetParam().records);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, ReadTest,
    ::testing::Values(Case{"comma and LF",
                           "Name,Qty\nBolt,5\nNut,7\n",
                           ',',
                           {"Name", "Qty"},
                           {{2, {"Bolt", "5"}}, {3, {"Nut", "7"}}}},
                      Case{"CR LF and no line break at the end",
                           "Name,Qty\r\nBolt,5\r\nNut,7",
                           ',',
                           {"Name", "Qty"},
                           {{2, {"Bolt", "5"}}, {3, {"Nut", "7"}}}},
                      Case{"a lone CR ends a line too",
                           "Name,Qty\rBolt,5\rNut,7\r",
                           ',',
                           {"Name", "Qty"},
                           {{2, {"Bolt", "5"}}, {3, {"Nut", "7"}}}},
                      Case{"semicolon",
                           "Name;Qty;Cost\nBolt;5;2,50\n",
                           ';',
                           {"Name", "Qty", "Cost"},
                           {{2, {"Bolt", "5", "2,50"}}}},
                      Case{"tab",
                           "Name\tQty\nBolt, large\t5\n",
                           '\t',
                           {"Name", "Qty"},
                           {{2, {"Bolt, large", "5"}}}},
                      Case{"the header's most used delimiter wins",
                           "Name;Qty;Cost,Price\nA;1;2,3\n",
                           ';',
                           {"Name", "Qty", "Cost,Price"},
                           {{2, {"A", "1", "2,3"}}}},
                      Case{"a tie is a comma",
                           "Name;Qty,Cost\nA;1,2\n",
                           ',',
                           {"Name;Qty", "Cost"},
                           {{2, {"A;1", "2"}}}},
                      Case{"delimiters inside quotes in the header do not count",
                           "\"a;b;c\",Qty\n\"x;y\",1\n",
                           ',',
                           {"a;b;c", "Qty"},
                           {{2, {"x;y", "1"}}}},
                      Case{"one column", "Name\nBolt\n", ',', {"Name"}, {{2, {"Bolt"}}}},
                      Case{"a byte-order mark is not part of the first name",
                           "\xEF\xBB\xBFName,Qty\nBolt,5\n",
                           ',',
                           {"Name", "Qty"},
                           {{2, {"Bolt", "5"}}}},
                      Case{"doubled quotes inside quotes",
                           "Name,Notes\n\"say \"\"hi\"\"\",\"\"\"\"\n",
                           ',',
                           {"Name", "Notes"},
                           {{2, {"say \"hi\"", "\""}}}},
                      Case{"delimiters and line breaks inside quotes; lines go on counting",
                           "Name,Notes\n\"Bolt, large\",\"one\ntwo\r\nthree\rfour\"\nNut,x\n",
                           ',',
                           {"Name", "Notes"},
                           {{2, {"Bolt, large", "one\ntwo\r\nthree\rfour"}}, {6, {"Nut", "x"}}}},
                      Case{"spaces, tabs and leading = kept as written",
                           "Name,Notes\n  Bolt  ,\t=SUM(A1)\t\n",
                           ',',
                           {"Name", "Notes"},
                           {{2, {"  Bolt  ", "\t=SUM(A1)\t"}}}},
                      Case{"an empty quoted field",
                           "Name,SKU\n\"\",\"\"\nA,\"\"\n",
                           ',',
                           {"Name", "SKU"},
                           {{3, {"A", ""}}}},
                      Case{"blank lines and rows of blank cells are left out",
                           "Name,Qty\n\nBolt,5\n\r\n,\n  ,\t\n;\nNut,7\n\n",
                           ',',
                           {"Name", "Qty"},
                           {{3, {"Bolt", "5"}}, {7, {";"}}, {8, {"Nut", "7"}}}},
                      Case{"short and long rows are kept as they are",
                           "A,B,C\n1\n1,2,3,4\n",
                           ',',
                           {"A", "B", "C"},
                           {{2, {"1"}}, {3, {"1", "2", "3", "4"}}}},
                      Case{"a quote inside an unquoted field is text",
                           "Name,Notes\n5\" nail,a\"b\n",
                           ',',
                           {"Name", "Notes"},
                           {{2, {"5\" nail", "a\"b"}}}},
                      Case{"non-ASCII text",
                           "Name,Notes\nCafé \u00B7 \U0001F600,\u6F22\u5B57\n",
                           ',',
                           {"Name", "Notes"},
                           {{2, {"Café \u00B7 \U0001F600", "\u6F22\u5B57"}}}},
                      Case{"a header alone", "Name,Qty\r\n", ',', {"Name", "Qty"}, {}}));

struct Broken {
  const char* what;
  std::string text;
  std::vector<std::string> errors;  // one per record, "" when it read
};

void PrintTo(const Broken& b, std::ostream* out) {
  *out << b.what;
}

class BrokenRowTest : public ::testing::TestWithParam<Broken> {};

TEST_P(BrokenRowTest, IsKeptWithItsReasonAndTheRowsAroundItRead) {
  auto table = read_table(GetParam().text);
  ASSERT_TRUE(table) << table.error();
  std::vector<std::string> errors;
  for (const Record& record : table->records) errors.push_back(record.error);
  EXPECT_EQ(errors, GetParam().errors);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, BrokenRowTest,
    ::testing::Values(Broken{"a quote never closed",
                             "Name,Qty\nBolt,5\n\"Nut,7\nWasher,1\n",
                             {"", "line 3: a quoted field is not closed"}},
                      Broken{"text after the closing quote",
                             "Name,Qty\n\"Bolt\" M6,5\nNut,7\n",
                             {"line 2: a quoted field is followed by other text", ""}},
                      Broken{"a field over 64 KB",
                             "Name,Notes\nBolt," + std::string(64 * 1024 + 1, 'x') + "\nNut," +
                                 std::string(64 * 1024, 'y') + "\n",
                             {"line 2: a field is longer than 64 KB", ""}}));

TEST(ReadTable, RefusesWhatIsNoTable) {
  struct Refused {
    std::string text;
    const char* error;
  };
  for (const Refused& r : {
           Refused{"", "The file is empty"},
           Refused{"\xEF\xBB\xBF", "The file is empty"},
           Refused{"\n\nName\nBolt\n", "The first line of the file holds no column names"},
           Refused{",,\nBolt\n", "The first line of the file holds no column names"},
           Refused{"\"Name,Qty\nBolt,5\n", "line 1: a quoted field is not closed"},
       }) {
    auto table = read_table(r.text);
    ASSERT_FALSE(table) << r.text;
    EXPECT_EQ(table.error(), r.error) << r.text;
  }
}

TEST(ReadTable, AMillionRowsAreReadAndOneMoreIsRefused) {
  std::string text = "Name\n";
  text.reserve(text.size() + 2 * (kMaxRows + 1));
  for (std::size_t i = 0; i < kMaxRows; ++i) text += "a\n";
  auto table = read_table(text);
  ASSERT_TRUE(table) << table.error();
  EXPECT_EQ(table->records.size(), kMaxRows);
  EXPECT_EQ(table->records.back().line, static_cast<std::int64_t>(kMaxRows + 1));
  text += "a\n";
  table = read_table(text);
  ASSERT_FALSE(table);
  EXPECT_EQ(table.error(), "The file has more than 1,000,000 rows");
}

TEST(ReadTable, TextOver64MegabytesIsRefused) {
  std::string text = "Name\n";
  text.resize(kMaxTextBytes, 'a');
  EXPECT_TRUE(read_table(text)) << "64 MB exactly is read";
  text += 'a';
  auto table = read_table(text);
  ASSERT_FALSE(table);
  EXPECT_EQ(table.error(), "The file is larger than 64 MB");
}

}  // namespace
}  // namespace corvantis::csv
