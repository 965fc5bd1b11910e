// The report on paper: what goes on each page, and the printed file as
// poppler reads it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "print/report_document.hpp"
#include "support/store_fixture.hpp"

namespace corvantis::testing {
namespace {

using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

ReportBlock block(const std::string& heading, int rows) {
  ReportBlock b;
  b.heading = heading;
  b.columns = {ReportColumn{"Item", false, 2}, ReportColumn{"On hand", true, 1}};
  for (int r = 0; r < rows; ++r) b.rows.push_back({"item " + std::to_string(r), std::to_string(r)});
  return b;
}

std::vector<std::string> rows_of(const std::vector<std::string>& page) {
  std::vector<std::string> rows;
  for (const std::string& line : page) {
    if (line.starts_with("row:")) rows.push_back(line);
  }
  return rows;
}

// 35 rows fit under the first page's heading and column heads; a table that
// goes on repeats its heads and never splits a row; a heading that would be
// left alone at a page's foot goes over with its table.
TEST(ReportDocument, RowsAreNeverSplitAndHeadingsKeepTheirTables) {
  ReportInput report{"Inventory report", "16 December 2026", {block("A", 80), block("B", 3)}, {}};
  const ReportDocument document(report, "Shop", "");
  const auto plan = document.page_plan();
  ASSERT_EQ(plan.size(), 3u);
  EXPECT_EQ(plan[0][0], "heading:A");
  EXPECT_EQ(plan[0][1], "head:0");
  EXPECT_EQ(rows_of(plan[0]).size(), 35u);
  EXPECT_EQ(plan[1][0], "head:0");
  EXPECT_EQ(rows_of(plan[1]).front(), "row:0:35");
  EXPECT_EQ(rows_of(plan[1]).size(), 37u);
  EXPECT_EQ(plan[2][0], "head:0");
  EXPECT_THAT(plan[2], ElementsAre("head:0", "row:0:72", "row:0:73", "row:0:74", "row:0:75",
                                   "row:0:76", "row:0:77", "row:0:78", "row:0:79", "heading:B",
                                   "head:1", "row:1:0", "row:1:1", "row:1:2"));

  // 33 rows leave room for B's heading and column heads but not for a row of it.
  ReportInput tight{"R", "", {block("A", 33), block("B", 2)}, {}};
  const auto tight_plan = ReportDocument(tight, "Shop", "").page_plan();
  ASSERT_EQ(tight_plan.size(), 2u);
  EXPECT_EQ(tight_plan[0].back(), "row:0:32");
  EXPECT_EQ(tight_plan[1][0], "heading:B");
}

TEST(ReportDocument, PngLogoFromItsDataAddress) {
  // A 1×1 PNG.
  const std::string url =
      "data:image/png;base64,"
      "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJg"
      "gg==";
  const std::string png = png_of_data_url(url);
  ASSERT_GE(png.size(), 8u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  EXPECT_EQ(png_of_data_url("data:image/svg+xml;base64,PHN2Zz4="), "");
}

class ReportPrintTest : public StoreTest {};

TEST_F(ReportPrintTest, PrintsUnderTheBusinessNameWithPageNumbers) {
  ok("save_business", R"({"business":{"name":"Corner Hardware","currency":"USD"}})");
  json rows = json::array();
  for (int r = 0; r < 60; ++r)
    rows.push_back(json::array({"Part " + std::to_string(r), std::to_string(r)}));
  const json report = {
      {"title", "Inventory report"},
      {"date", "16 December 2026"},
      {"blocks",
       {{{"heading", "Needs reordering · Acme"},
         {"columns", {{{"label", "Item"}, {"width", 2}}, {{"label", "On hand"}, {"right", true}}}},
         {"rows", rows}}}}};
  EXPECT_EQ(ok("print_report", json{{"report", report}}.dump()), "\"cancelled\"");
  desktop.print_to = (dir / "report.pdf").string();
  EXPECT_EQ(ok("print_report", json{{"report", report}}.dump()), "\"printed\"");
  EXPECT_THAT(desktop.printed,
              ElementsAre("Inventory report 210\u00D7297", "Inventory report 210\u00D7297"));

  FILE* pipe = popen(("pdftotext -layout '" + (dir / "report.pdf").string() + "' -").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string text;
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, got);
  ASSERT_EQ(pclose(pipe), 0);
  // Every page has the header and its number.
  std::vector<std::string> pages;
  std::size_t start = 0;
  for (std::size_t feed; (feed = text.find('\f', start)) != std::string::npos; start = feed + 1) {
    pages.push_back(text.substr(start, feed - start));
  }
  ASSERT_EQ(pages.size(), 2u);
  for (std::size_t p = 0; p < pages.size(); ++p) {
    EXPECT_THAT(pages[p], HasSubstr("Corner Hardware"));
    EXPECT_THAT(pages[p], HasSubstr("16 December 2026"));
    EXPECT_THAT(pages[p], HasSubstr("Page " + std::to_string(p + 1) + " of 2"));
    EXPECT_THAT(pages[p], HasSubstr("On hand"));
  }
  EXPECT_THAT(pages[0], HasSubstr("Needs reordering · Acme"));
  EXPECT_THAT(pages[0], HasSubstr("Part 34"));
  EXPECT_THAT(pages[1], HasSubstr("Part 35"));
  EXPECT_THAT(pages[1], HasSubstr("Part 59"));

  EXPECT_THAT(error("print_report", R"({"report":{"title":"R","blocks":[{"heading":"H",)"
                                    R"("columns":[{"label":"A"}],"rows":[["a","b"]]}]}})"),
              HasSubstr("each row must have one text per column"));
}

// Names in other scripts are shaped and found in some font, and a figure
// longer than its column is shown whole: read back by pdftotext.
TEST_F(ReportPrintTest, NamesInAnyScriptAndLongFiguresComeBackWhole) {
  const std::vector<std::string> names = {"Greek \u0392\u03AF\u03B4\u03B1",
                                          "Japanese \u30CD\u30B8\u3068\u30DC\u30EB\u30C8",
                                          "Emoji \U0001F529", "Hebrew \u05D1\u05D5\u05E8\u05D2",
                                          "Arabic \u0645\u0633\u0645\u0627\u0631"};
  json rows = json::array();
  for (const std::string& name : names) rows.push_back(json::array({name, "$123456789012345.67"}));
  const json report = {
      {"title", "Stock"},
      {"date", "16 December 2026"},
      {"blocks",
       {{{"heading", "Items"},
         {"columns", {{{"label", "Item"}, {"width", 6}}, {{"label", "Value"}, {"right", true}}}},
         {"rows", rows}}}}};
  desktop.print_to = (dir / "report.pdf").string();
  EXPECT_EQ(ok("print_report", json{{"report", report}}.dump()), "\"printed\"");
  FILE* pipe = popen(("pdftotext '" + (dir / "report.pdf").string() + "' -").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string text;
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, got);
  ASSERT_EQ(pclose(pipe), 0);
  // pdftotext sets right-to-left letters apart and marks their direction:
  // read without spaces and marks, they are in reading order.
  std::string letters;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ' ' || text[i] == '\n') continue;
    if (text.compare(i, 3, "\u202B") == 0 || text.compare(i, 3, "\u202C") == 0) {
      i += 2;
      continue;
    }
    letters.push_back(text[i]);
  }
  for (const char* expected :
       {"\u0392\u03AF\u03B4\u03B1", "\u30CD\u30B8\u3068\u30DC\u30EB\u30C8",
        "\u05D1\u05D5\u05E8\u05D2", "\u0645\u0633\u0645\u0627\u0631", "$123456789012345.67"}) {
    EXPECT_THAT(letters, HasSubstr(expected)) << text;
  }
  // The emoji is drawn in colour from its own font (pdftotext cannot read a
  // picture): the page, drawn by poppler, has coloured pixels.
  ASSERT_EQ(std::system(("pdftoppm -r 50 -png -singlefile '" + (dir / "report.pdf").string() +
                         "' '" + (dir / "page").string() + "'")
                            .c_str()),
            0);
  cairo_surface_t* page = cairo_image_surface_create_from_png((dir / "page.png").c_str());
  ASSERT_EQ(cairo_surface_status(page), CAIRO_STATUS_SUCCESS);
  const unsigned char* data = cairo_image_surface_get_data(page);
  const int stride = cairo_image_surface_get_stride(page);
  int coloured = 0;
  for (int y = 0; y < cairo_image_surface_get_height(page); ++y) {
    for (int x = 0; x < cairo_image_surface_get_width(page); ++x) {
      const unsigned char* p = data + y * stride + x * 4;
      const int low = std::min({p[0], p[1], p[2]});
      const int high = std::max({p[0], p[1], p[2]});
      if (high - low > 60) ++coloured;
    }
  }
  cairo_surface_destroy(page);
  EXPECT_GT(coloured, 5);
  EXPECT_THAT(text, ::testing::Not(HasSubstr("\u2026")));
}

}  // namespace
}  // namespace corvantis::testing
