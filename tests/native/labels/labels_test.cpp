// Labels read back the way a shop's scanner would: the PDF rendered at
// 300 dpi by poppler, each label cell cut out by the sheet's geometry and
// handed to zbar's decoder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "labels/barcode.hpp"
#include "support/store_fixture.hpp"

namespace corvantis::testing {
namespace {

using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// What a command printed on its standard output, and how it ended.
struct Ran {
  // Stays -1 when the pipe can't be opened, so a check for status 0 fails instead of passing on a
  // command that never ran.
  int status = -1;
  std::string out;
};

// Runs the command through the shell with its standard error thrown away, and reads its output to
// the end before pclose, so a long output can't leave the command stuck on a full pipe. A caller
// that cares about success must check status; the output alone can't tell a failure from having
// nothing to say.
Ran run(const std::string& command) {
  Ran ran;
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return ran;
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) ran.out.append(buffer, got);
  // This is the wait status as pclose gives it, not the bare exit code: 0 means a normal exit with
  // 0, but an exit with 1 arrives as 256 on Linux. Compare it with 0 only.
  ran.status = pclose(pipe);
  return ran;
}

// The quotes keep the shell from splitting the path at blanks or expanding characters in it; the
// path itself must hold no single quote.
std::string quoted(const std::filesystem::path& path) {
  return "'" + path.string() + "'";
}

// A test saves or prints a PDF, asks sheet() for the geometry in force, and lets read_cell() cut
// and decode one cell by it. The geometry comes from the program's own list, so a calibration
// offset or a custom sheet is followed without figures repeated here.
class LabelsTest : public StoreTest {
 protected:
  // Asks for the list anew on each call, so it sees sheets and offsets saved a moment ago. An
  // unknown id fails the test but doesn't stop it: the caller goes on with an empty object.
  json sheet(const std::string& id) {
    for (const json& each : json::parse(ok("list_label_sheets"))) {
      if (each["id"] == id) return each;
    }
    ADD_FAILURE() << "no sheet " << id;
    return json::object();
  }

  // Saves the labels through the scripted save dialog and answers the file.
  std::filesystem::path save(const json& args) {
    // The same path for each save in a test: read what is needed from one PDF before saving the
    // next.
    const auto path = dir / "labels.pdf";
    desktop.save_path = path.string();
    // The command answers the path as a JSON string, so the expected text carries quotes and
    // escapes too.
    EXPECT_EQ(ok("save_labels", args.dump()), json(path.string()).dump());
    return path;
  }

  // What zbar reads in one cell of page `page` (from 1), as "TYPE:DATA"
  // lines, sorted; empty when it finds nothing.
  std::vector<std::string> read_cell(const std::filesystem::path& pdf, const json& geometry,
                                     int page, int column, int row) {
    // Millimetres to pixels at the 300 dpi that pdftoppm is given below; the two must agree. A
    // label 63.5 mm wide becomes 63.5 / 25.4 * 300 = 750 pixels.
    const auto px = [](double mm) { return static_cast<long>(std::lround(mm / 25.4 * 300)); };
    // The cell's left edge, with columns counted from 0. Column 1 of letter-4x2 with no offset
    // starts at 3.96875 + 106.3625 = 110.33125 mm, which is pixel 1303.
    const double x = geometry["left"].get<double>() + column * geometry["pitch_x"].get<double>() +
                     geometry["offset_x"].get<double>();
    const double y = geometry["top"].get<double>() + row * geometry["pitch_y"].get<double>() +
                     geometry["offset_y"].get<double>();
    // Named without an extension because pdftoppm adds .png itself; zbarimg below is given the
    // full name. Each call writes over the image of the call before.
    const auto image = dir / "cell";
    // With -f and -l on the same page and the crop set to one label, a neighbour's code can't be
    // read as this cell's, and a code reaching out of its label is cut off.
    const std::string render = "pdftoppm -r 300 -gray -png -singlefile -f " + std::to_string(page) +
                               " -l " + std::to_string(page) + " -x " + std::to_string(px(x)) +
                               " -y " + std::to_string(px(y)) + " -W " +
                               std::to_string(px(geometry["label_width"].get<double>())) + " -H " +
                               std::to_string(px(geometry["label_height"].get<double>())) + " " +
                               quoted(pdf) + " " + quoted(image);
    // Checked because a failed render would otherwise look like an empty cell, or leave the
    // previous cell's image to be read again.
    EXPECT_EQ(run(render).status, 0) << render;
    // The status is left unchecked on purpose: zbarimg also ends with an error status when it
    // finds no code, which is the right result for an empty cell.
    const Ran read = run("zbarimg -q " + quoted(dir / "cell.png"));
    std::vector<std::string> codes;
    std::size_t start = 0;
    // One entry for each line. A final line break puts start at the end of the text and ends the
    // loop, so no empty entry is added; a last line without one is taken whole and leaves by the
    // break.
    while (start < read.out.size()) {
      const std::size_t end = read.out.find('\n', start);
      codes.push_back(read.out.substr(start, end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    // Sorted so that a comparison doesn't depend on the order in which the decoder reports several
    // codes.
    std::sort(codes.begin(), codes.end());
    return codes;
  }

  // Gives -1 when pdfinfo prints no page count, for instance for a file it can't open, so no
  // expected count matches by accident. stoi skips the blanks that follow the label.
  int pages(const std::filesystem::path& pdf) {
    const Ran info = run("pdfinfo " + quoted(pdf));
    const auto at = info.out.find("Pages:");
    return at == std::string::npos ? -1 : std::stoi(info.out.substr(at + 6));
  }

  // The first page's size in millimetres, to 0.1 mm.
  std::pair<double, double> page_size_mm(const std::filesystem::path& pdf) {
    // Width and height start at 0 and stay there if the line is missing, so the size comparison
    // fails.
    const Ran info = run("pdfinfo " + quoted(pdf));
    double w = 0;
    double h = 0;
    const auto at = info.out.find("Page size:");
    if (at != std::string::npos) {
      // A blank in the format matches a run of blanks of any length, so the padding pdfinfo puts
      // after the label doesn't matter.
      std::sscanf(info.out.c_str() + at, "Page size: %lf x %lf", &w, &h);
    }
    // A point is 1/72 inch: 595.28 points come to 210.001 mm and round to 210.0. The rounding is
    // what lets the tests compare sizes with plain equality.
    const auto mm = [](double pts) { return std::round(pts / 72 * 25.4 * 10) / 10; };
    return {mm(w), mm(h)};
  }
};

TEST_F(LabelsTest, ListsThePublishedSheetsInMillimetres) {
  const json sheets = json::parse(ok("list_label_sheets"));
  std::vector<std::string> ids;
  for (const json& each : sheets) ids.push_back(each["id"]);
  EXPECT_THAT(ids, ElementsAre("a4-63.5x38.1", "a4-99.1x38.1", "a4-38.1x21.2", "letter-2.625x1",
                               "letter-4x2", "roll-62x29"));
  const json letter = sheet("letter-4x2");
  EXPECT_DOUBLE_EQ(letter["page_width"].get<double>(), 215.9);
  EXPECT_DOUBLE_EQ(letter["page_height"].get<double>(), 279.4);
  EXPECT_DOUBLE_EQ(letter["label_width"].get<double>(), 101.6);
  // The figures are inches turned into millimetres and must fill the page: two margins of 3.96875,
  // one pitch of 106.3625 and one label of 101.6 add up to exactly 215.9.
  EXPECT_DOUBLE_EQ(letter["left"].get<double>(), 3.96875);
  EXPECT_DOUBLE_EQ(letter["pitch_x"].get<double>(), 106.3625);
  EXPECT_EQ(letter["columns"], 2);
  EXPECT_EQ(letter["rows"], 5);
  const json small = sheet("a4-38.1x21.2");
  EXPECT_EQ(small["columns"], 5);
  EXPECT_EQ(small["rows"], 13);
  EXPECT_DOUBLE_EQ(small["left"].get<double>(), 4.75);
  // Thirteen labels of 21.2 mm with 10.7 mm above and below add up to the 297 mm of A4.
  EXPECT_DOUBLE_EQ(small["top"].get<double>(), 10.7);
  EXPECT_DOUBLE_EQ(small["pitch_x"].get<double>(), 40.64);
}

// Every cell holds exactly its own item's code in the symbology its SKU
// calls for; skipped cells and cells past the last label hold nothing; the
// item without a SKU gets no label.
TEST_F(LabelsTest, EachCellHoldsItsItemsCode) {
  // The name is long so that it has to be shortened on the label; the checks on the text below
  // rely on that.
  const auto ean = add_item({{"name", "Olive oil 500 ml extra virgin cold pressed"},
                             {"sku", "4006381333931"},
                             {"unit_price", 7.5}});
  const auto upc = add_item({{"name", "Tape"}, {"sku", "036000291452"}});
  const auto other = add_item({{"name", "Bolt M6"}, {"sku", "bolt-m6/40"}});
  // 13 digits whose check digit is wrong: Code 128, not EAN-13.
  const auto bad_check = add_item({{"name", "Nut"}, {"sku", "4006381333932"}});
  const auto none = add_item({{"name", "Loose"}, {"sku", ""}});
  // Must come before the labels are saved, as the printed price takes its symbol from the
  // business's currency.
  ok("save_business", R"({"business":{"name":"Shop","currency":"EUR"}})");

  // The skip leaves cells 0 and 1 empty, the two copies of the first item take 2 and 3, and the
  // item without a SKU uses up no cell for its five copies, so the next three items follow at 4, 5
  // and 6.
  const auto pdf = save({{"labels",
                          {{{"id", ean}, {"copies", 2}},
                           {{"id", none}, {"copies", 5}},
                           {{"id", upc}, {"copies", 1}},
                           {{"id", other}, {"copies", 1}},
                           {{"id", bad_check}, {"copies", 1}}}},
                         {"sheet", "a4-63.5x38.1"},
                         {"skip", 2},
                         {"price", true}});
  EXPECT_EQ(desktop.offered_names, std::vector<std::string>{"labels.pdf"});
  EXPECT_THAT(desktop.offered_types, ElementsAre("PDF documents (*.pdf)"));
  EXPECT_EQ(pages(pdf), 1);
  EXPECT_EQ(page_size_mm(pdf), std::make_pair(210.0, 297.0));

  const json geometry = sheet("a4-63.5x38.1");
  const std::vector<std::vector<std::string>> expected{
      {},
      {},
      {"EAN-13:4006381333931"},
      {"EAN-13:4006381333931"},
      // zbar reads UPC-A as the EAN-13 it is part of, with a leading 0.
      {"EAN-13:0036000291452"},
      {"CODE-128:bolt-m6/40"},
      {"CODE-128:4006381333932"},
      {},
  };
  // Cells fill row by row on three columns: cell 5 is column 2 of row 1.
  for (int cell = 0; cell < static_cast<int>(expected.size()); ++cell) {
    EXPECT_EQ(read_cell(pdf, geometry, 1, cell % 3, cell / 3), expected[cell]) << "cell " << cell;
  }
  // The last cell of the sheet, too.
  EXPECT_EQ(read_cell(pdf, geometry, 1, 2, 6), std::vector<std::string>{});

  // The text: the SKU, the name shortened with "…" and the price with the
  // business's symbol.
  const Ran text = run("pdftotext -layout " + quoted(pdf) + " -");
  EXPECT_THAT(text.out, HasSubstr("4006381333931"));
  EXPECT_THAT(text.out, HasSubstr("\u20AC7.50"));
  EXPECT_THAT(text.out, HasSubstr("Olive oil"));
  EXPECT_THAT(text.out, HasSubstr("\u2026"));
  // The end of the long name must be gone, which together with the ellipsis shows that it was
  // shortened and not merely wrapped.
  EXPECT_THAT(text.out, ::testing::Not(HasSubstr("cold pressed")));
  EXPECT_THAT(text.out, ::testing::Not(HasSubstr("Loose")));
}

// An item with barcodes prints the code on its goods, read back by a
// scanner's decoder as exactly the code find_code finds the item by: its
// first piece code by default, the code asked for otherwise, each in its
// own symbology; an item with barcodes and no SKU gets labels too.
TEST_F(LabelsTest, LabelsPrintTheCodeOnTheGoodsInItsOwnSymbology) {
  // The pack of 24 is listed first on purpose: the default has to pass over it to 96385074, the
  // first code with a pack of 1, and not simply take the head of the list.
  const auto bolt = add_item({{"name", "Bolts M8"},
                              {"sku", "BO-24"},
                              {"barcodes",
                               {{{"code", "14006381333938"}, {"pack", 24}},
                                {{"code", "96385074"}, {"pack", 1}},
                                {{"code", "4006381333931"}, {"pack", 1}}}}});
  const auto nut = add_item(
      {{"name", "Nuts"}, {"sku", ""}, {"barcodes", {{{"code", "036000291452"}, {"pack", 1}}}}});
  const auto shop = add_item(
      {{"name", "Washers"}, {"sku", "W-1"}, {"barcodes", {{{"code", "SHOP 17"}, {"pack", 1}}}}});

  // The third label asks for its code with blanks around it and still gets it; the fourth shows
  // that the SKU may be asked for as well as a barcode.
  const auto pdf = save({{"labels",
                          {{{"id", bolt}, {"copies", 1}},
                           {{"id", bolt}, {"copies", 1}, {"code", "14006381333938"}},
                           {{"id", bolt}, {"copies", 1}, {"code", " 4006381333931 "}},
                           {{"id", bolt}, {"copies", 1}, {"code", "BO-24"}},
                           {{"id", nut}, {"copies", 1}},
                           {{"id", shop}, {"copies", 1}}}},
                         {"sheet", "a4-63.5x38.1"}});
  const json geometry = sheet("a4-63.5x38.1");
  // What the decoder reads, then the code as stored. The two differ for the 12-digit code, which
  // zbar reports with a leading 0.
  const std::vector<std::pair<std::string, std::string>> expected{
      {"EAN-8:96385074", "96385074"},
      {"I2/5:14006381333938", "14006381333938"},
      {"EAN-13:4006381333931", "4006381333931"},
      {"CODE-128:BO-24", "BO-24"},
      {"EAN-13:0036000291452", "036000291452"},
      {"CODE-128:SHOP 17", "SHOP 17"},
  };
  for (int cell = 0; cell < static_cast<int>(expected.size()); ++cell) {
    const auto& [read, code] = expected[cell];
    EXPECT_EQ(read_cell(pdf, geometry, 1, cell % 3, cell / 3), std::vector<std::string>{read})
        << "cell " << cell;
    const json found = json::parse(ok("find_code", json{{"code", code}}.dump()));
    // The first four cells belong to the bolts, whichever of their codes is printed; cell 4 is the
    // nuts and cell 5 the washers.
    EXPECT_EQ(found["id"], cell < 4 ? bolt : cell == 4 ? nut : shop) << code;
  }

  // The code is a real one in the store, but it belongs to the bolts: a label must not put one
  // item's code on another.
  EXPECT_EQ(error("save_labels",
                  json{{"labels", {{{"id", nut}, {"copies", 1}, {"code", "4006381333931"}}}},
                       {"sheet", "a4-63.5x38.1"}}
                      .dump()),
            "\u201C4006381333931\u201D is not a code of Nuts");
}

// Names in any script are shaped and drawn from a font that has them; the
// price is never cut.
TEST_F(LabelsTest, NamesInAnyScriptComeBackFromTheLabels) {
  // This currency's symbol is three letters long, which with a seven-digit price makes a wide text
  // to fit on the label.
  ok("save_business", R"({"business":{"name":"Shop","currency":"XOF"}})");
  const std::vector<std::string> names = {"\u0392\u03AF\u03B4\u03B1", "\u30CD\u30B8", "\U0001F529",
                                          "\u05D1\u05D5\u05E8\u05D2",
                                          "\u0645\u0633\u0645\u0627\u0631"};
  json labels = json::array();
  for (std::size_t i = 0; i < names.size(); ++i) {
    const auto id = add_item(
        {{"name", names[i]}, {"sku", "S-" + std::to_string(i)}, {"unit_price", 1234567.5}});
    labels.push_back({{"id", id}, {"copies", 1}});
  }
  const auto pdf = save({{"labels", labels}, {"sheet", "a4-63.5x38.1"}, {"price", true}});
  const Ran text = run("pdftotext " + quoted(pdf) + " -");
  // Right-to-left letters come apart in pdftotext, within marks of their
  // direction: read without spaces and marks, in reading order.
  std::string letters;
  // Goes byte by byte, which is sound for UTF-8: the bytes of a blank or a line break never occur
  // inside a longer character.
  for (std::size_t i = 0; i < text.out.size(); ++i) {
    if (text.out[i] == ' ' || text.out[i] == '\n') continue;
    // Each mark takes three bytes: two are skipped here and the third by the loop's own step. Near
    // the end compare looks at fewer bytes and simply doesn't match.
    if (text.out.compare(i, 3, "\u202B") == 0 || text.out.compare(i, 3, "\u202C") == 0) {
      i += 2;
      continue;
    }
    letters.push_back(text.out[i]);
  }
  // The emoji is a picture in its colour font, which pdftotext cannot read.
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] != "\U0001F529") {
      EXPECT_THAT(letters, HasSubstr(names[i])) << text.out;
    }
  }
  EXPECT_THAT(text.out, HasSubstr("CFA1234567.50"));
  // No ellipsis anywhere: neither the names nor the long price were shortened.
  EXPECT_THAT(text.out, ::testing::Not(HasSubstr("\u2026")));
}

// Labels run on over pages of the sheet's own size; QR on request.
TEST_F(LabelsTest, QrLabelsOnARollRunOverPages) {
  // The SKU has a blank and small letters, and must come back from the QR code unchanged.
  const auto item = add_item({{"name", "Widget"}, {"sku", "W-42 blue"}});
  const auto pdf = save(
      {{"labels", {{{"id", item}, {"copies", 3}}}}, {"sheet", "roll-62x29"}, {"barcode", "qr"}});
  // The roll has one label to a page, so three copies make three pages.
  EXPECT_EQ(pages(pdf), 3);
  EXPECT_EQ(page_size_mm(pdf), std::make_pair(62.0, 29.0));
  const json geometry = sheet("roll-62x29");
  for (int page = 1; page <= 3; ++page) {
    EXPECT_EQ(read_cell(pdf, geometry, page, 0, 0), std::vector<std::string>{"QR-Code:W-42 blue"})
        << "page " << page;
  }
}

// The smallest sheet still takes EAN-13 and a short Code 128, and refuses a
// code that would have to be printed too small to scan.
TEST_F(LabelsTest, ACodeTooLongForItsLabelIsRefused) {
  const auto ean = add_item({{"name", "Oil"}, {"sku", "4006381333931"}});
  const auto short_sku = add_item({{"name", "Pin"}, {"sku", "P-1"}});
  // These 28 characters take 28 * 11 + 35 = 343 modules in Code 128, the 35 being start, check and
  // stop. Across 38.1 mm that leaves about 0.11 mm a module even with no margin, against 0.56 mm
  // for the 68 modules of P-1.
  const auto long_sku = add_item({{"name", "Cable"}, {"sku", "CABLE-CAT6-SHIELDED-25M-GREY"}});
  const auto pdf =
      save({{"labels", {{{"id", ean}, {"copies", 1}}, {{"id", short_sku}, {"copies", 1}}}},
            {"sheet", "a4-38.1x21.2"}});
  const json geometry = sheet("a4-38.1x21.2");
  EXPECT_EQ(read_cell(pdf, geometry, 1, 0, 0), std::vector<std::string>{"EAN-13:4006381333931"});
  EXPECT_EQ(read_cell(pdf, geometry, 1, 1, 0), std::vector<std::string>{"CODE-128:P-1"});

  // A name not used before in this test, so that the file's absence afterwards shows the refusal
  // wrote nothing; labels.pdf already exists from the save above.
  desktop.save_path = (dir / "refused.pdf").string();
  const json args = {{"labels", {{{"id", long_sku}, {"copies", 1}}}}, {"sheet", "a4-38.1x21.2"}};
  EXPECT_EQ(error("save_labels", args.dump()),
            "The SKU \u201C"
            "CABLE-CAT6-SHIELDED-25M-GREY\u201D is too long for a readable Code "
            "128 barcode on a 38.1 \u00D7 21.2 mm label: choose a larger label or QR");
  EXPECT_FALSE(std::filesystem::exists(dir / "refused.pdf"));
  // The same SKU fits the wide label.
  const auto wide =
      save({{"labels", {{{"id", long_sku}, {"copies", 1}}}}, {"sheet", "a4-99.1x38.1"}});
  // Across 99.1 mm the same 343 modules have about 0.29 mm each before margins.
  EXPECT_EQ(read_cell(wide, sheet("a4-99.1x38.1"), 1, 0, 0),
            std::vector<std::string>{"CODE-128:CABLE-CAT6-SHIELDED-25M-GREY"});
}

TEST_F(LabelsTest, ErrorsAndCancelling) {
  const auto item = add_item({{"name", "Pin"}, {"sku", "P-1"}});
  // A SKU of blanks only counts as no SKU in the refusals below.
  const auto blank = add_item({{"name", "Loose"}, {"sku", "  "}});
  const auto call = [&](const json& labels, const std::string& sheet_id) {
    return json{{"labels", labels}, {"sheet", sheet_id}}.dump();
  };
  // A destination is set before the refusals, so a file missing later means the command stopped by
  // itself and not that the dialog was cancelled.
  desktop.save_path = (dir / "x.pdf").string();
  EXPECT_EQ(error("save_labels", call({{{"id", item + 100}, {"copies", 1}}}, "a4-63.5x38.1")),
            "No such item");
  EXPECT_EQ(error("print_labels", call({{{"id", item}, {"copies", 1}}}, "a4-1x1")),
            "No such label sheet");
  EXPECT_EQ(error("save_labels", call({{{"id", blank}, {"copies", 3}}}, "a4-63.5x38.1")),
            "None of these items has a SKU to print");
  // Here one item does have a SKU but asks for 0 copies, so the message speaks of the copies and
  // not of a missing SKU.
  EXPECT_EQ(
      error("save_labels",
            call({{{"id", item}, {"copies", 0}}, {{"id", blank}, {"copies", 2}}}, "a4-63.5x38.1")),
      "No labels to print: every number of copies is 0");
  EXPECT_FALSE(std::filesystem::exists(dir / "x.pdf"));
  // The sheet has 3 by 7 = 21 labels: skipping 20 leaves the last one free, skipping 21 leaves
  // none.
  EXPECT_EQ(
      error("save_labels",
            json{{"labels", {{{"id", item}}}}, {"sheet", "a4-63.5x38.1"}, {"skip", 21}}.dump()),
      "Skip 0 to 20 labels on this sheet");
  EXPECT_THAT(
      error(
          "save_labels",
          json{{"labels", {{{"id", item}}}}, {"sheet", "a4-63.5x38.1"}, {"barcode", "ean"}}.dump()),
      HasSubstr("invalid args `barcode` for command `save_labels`"));
  // The refused saves never got as far as the save dialog, so the user isn't asked for a file name
  // in vain.
  EXPECT_TRUE(desktop.offered_names.empty());
  EXPECT_FALSE(std::filesystem::exists(dir / "x.pdf"));

  // With no path the scripted dialog acts as cancelled. That is an answer, null, and not an error.
  desktop.save_path.reset();
  EXPECT_EQ(ok("save_labels", call({{{"id", item}, {"copies", 1}}}, "a4-63.5x38.1")), "null");
  EXPECT_EQ(ok("print_labels", call({{{"id", item}, {"copies", 1}}}, "a4-63.5x38.1")),
            "\"cancelled\"");
  desktop.print_to = (dir / "printed.pdf").string();
  EXPECT_EQ(ok("print_labels", call({{{"id", item}, {"copies", 2}}}, "letter-2.625x1")),
            "\"printed\"");
  // The cancelled print is listed too, as it had reached the print dialog, while the one for an
  // unknown sheet is not. Each job's title carries the page size of its sheet.
  EXPECT_THAT(desktop.printed, ElementsAre("Labels 210\u00D7297", "Labels 215.9\u00D7279.4"));
  // Column 1 holds the second of the two copies.
  EXPECT_EQ(read_cell(dir / "printed.pdf", sheet("letter-2.625x1"), 1, 1, 0),
            std::vector<std::string>{"CODE-128:P-1"});
}

// A sheet of the user's own is kept in the store and prints like the others;
// a calibration offset moves every label by that much.
TEST_F(LabelsTest, CustomSheetAndCalibration) {
  const auto item = add_item({{"name", "Pin"}, {"sku", "4006381333931"}});
  // The grid fits the page: 4 + 48 + 45 = 97 of 100 mm across and 8 + 34 + 30 = 72 of 80 mm down.
  const json custom = {{"name", "My sheet"}, {"page_width", 100},  {"page_height", 80},
                       {"label_width", 45},  {"label_height", 30}, {"columns", 2},
                       {"rows", 2},          {"left", 4},          {"top", 8},
                       {"pitch_x", 48},      {"pitch_y", 34}};
  const json sheets = json::parse(ok("save_label_sheet", json{{"sheet", custom}}.dump()));
  ASSERT_EQ(sheets.size(), 7u);
  EXPECT_EQ(sheets[6]["id"], "custom-1");
  EXPECT_EQ(sheets[6]["custom"], true);
  json overlapping = custom;
  // A pitch of 40 under labels 45 mm wide would lay each label 5 mm over the next.
  overlapping["pitch_x"] = 40;
  EXPECT_EQ(error("save_label_sheet", json{{"sheet", overlapping}}.dump()),
            "The pitch must be at least the label's size, or labels would overlap");

  ok("calibrate_label_sheet", R"({"id":"custom-1","x":6,"y":-3.5})");
  // Opening the store again shows that the sheet and its offset are kept in it and not just in
  // memory.
  reopen();
  const json geometry = sheet("custom-1");
  EXPECT_DOUBLE_EQ(geometry["offset_x"].get<double>(), 6);
  EXPECT_DOUBLE_EQ(geometry["offset_y"].get<double>(), -3.5);
  const auto pdf = save({{"labels", {{{"id", item}, {"copies", 1}}}}, {"sheet", "custom-1"}});
  EXPECT_EQ(page_size_mm(pdf), std::make_pair(100.0, 80.0));
  EXPECT_EQ(read_cell(pdf, geometry, 1, 0, 0), std::vector<std::string>{"EAN-13:4006381333931"});
  // Without the offset the cell's cut misses part of the code.
  json uncalibrated = geometry;
  uncalibrated["offset_x"] = 0;
  uncalibrated["offset_y"] = 0;
  // The label now spans 10 to 55 mm across, but this cut takes 4 to 49 and loses its last 6 mm. An
  // empty result proves that the offset really moved the print, which the read above can't prove
  // alone, since it follows the same offset.
  EXPECT_EQ(read_cell(pdf, uncalibrated, 1, 0, 0), std::vector<std::string>{});

  EXPECT_EQ(error("calibrate_label_sheet", R"({"id":"a4-63.5x38.1","x":25,"y":0})"),
            "The calibration offset must be between -20 and 20 mm");
  // A built-in sheet can be calibrated although it can't be deleted.
  ok("calibrate_label_sheet", R"({"id":"a4-63.5x38.1","x":1,"y":2})");
  EXPECT_DOUBLE_EQ(sheet("a4-63.5x38.1")["offset_y"].get<double>(), 2);
  EXPECT_EQ(error("delete_label_sheet", R"({"id":"a4-63.5x38.1"})"),
            "Only your own label sheets can be removed");
  ok("delete_label_sheet", R"({"id":"custom-1"})");
  EXPECT_EQ(json::parse(ok("list_label_sheets")).size(), 6u);
  EXPECT_EQ(error("delete_label_sheet", R"({"id":"custom-1"})"), "No such label sheet");
}

// Tests the choice directly, with no PDF or decoder, so a wrong rule shows up apart from a drawing
// fault.
TEST(Barcode, ChoosesBySkuAndCheckDigit) {
  struct Case {
    const char* sku;
    bool qr;
    Symbology expected;
  };
  // The weights 1 and 3 in turn over 400638133393 add up to 89, so the check digit is 1, and
  // ending in 2 falls back to Code 128. Twelve digits with a valid check are UPC-A, the same code
  // with a leading 0 is EAN-13, and eleven digits are neither. The last case has 13 characters but
  // one is a blank, so length alone doesn't decide. Asking for QR wins over a valid EAN.
  for (const Case& c :
       {Case{"4006381333931", false, Symbology::ean13},
        Case{"4006381333932", false, Symbology::code128},
        Case{"036000291452", false, Symbology::upca},
        Case{"036000291453", false, Symbology::code128},
        Case{"0036000291452", false, Symbology::ean13},
        Case{"03600029145", false, Symbology::code128}, Case{"4006381333931", true, Symbology::qr},
        Case{"40063813339 1", false, Symbology::code128}}) {
    EXPECT_EQ(choose_symbology(c.sku, c.qr), c.expected) << c.sku;
  }
}

}  // namespace
}  // namespace corvantis::testing
