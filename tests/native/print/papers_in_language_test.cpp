// The papers the core writes (the report's frame, a purchase order, a label
// sheet) in the interface language: read back by pdftotext, none of the
// English words of the papers' own texts is left, and money reads as the
// screen shows it in that language.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <set>
#include <string>

#include "language/translate.hpp"
#include "support/store_fixture.hpp"

namespace corvantis::testing {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;

std::string pdf_text(const std::filesystem::path& pdf) {
  FILE* pipe = popen(("pdftotext -layout '" + pdf.string() + "' -").c_str(), "r");
  if (!pipe) return "";
  std::string text;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    text.append(buffer, got);
  }
  if (pclose(pipe) != 0) return "pdftotext failed";
  // No-break and narrow no-break spaces as plain ones.
  for (const std::string mark : {"\u00A0", "\u202F"}) {
    for (std::size_t at; (at = text.find(mark)) != std::string::npos;)
      text.replace(at, mark.size(), " ");
  }
  return text;
}

std::set<std::string> words_of(const std::string& text) {
  std::set<std::string> words;
  const std::string plain = std::regex_replace(text, std::regex(R"(\{[a-z_]+\})"), " ");
  const std::regex word(R"([A-Za-z]{2,})");
  for (auto it = std::sregex_iterator(plain.begin(), plain.end(), word);
       it != std::sregex_iterator(); ++it) {
    words.insert(it->str());
  }
  return words;
}

// The English texts the papers' own code writes, as the template lists them
// (tools/i18n/extract keeps it current): those of native/print/ and of the
// order's paper.
struct PaperText {
  std::string context;  // or empty
  std::string english;
};
std::vector<PaperText> paper_texts() {
  const std::string pot = read_file(std::filesystem::path(CORVANTIS_PO_DIR) / "corvantis.pot");
  std::vector<PaperText> texts;
  const std::regex entry(
      R"re(#: ([^\n]*)\n(?:#[^\n]*\n)*(?:msgctxt "([^"\n]*)"\n)?msgid "([^"\n]*)"\n)re");
  for (auto it = std::sregex_iterator(pot.begin(), pot.end(), entry); it != std::sregex_iterator();
       ++it) {
    const std::string references = (*it)[1].str();
    if (references.find("native/print/") != std::string::npos ||
        references.find("native/orders/order_commands.cpp") != std::string::npos) {
      texts.push_back({(*it)[2].str(), (*it)[3].str()});
    }
  }
  return texts;
}

class PapersInLanguageTest : public StoreTest {
 protected:
  // Every English word of the papers' texts that the language's own words
  // do not also use, found in text.
  std::vector<std::string> english_left(const std::string& text, const std::string& language) {
    std::set<std::string> english;
    std::set<std::string> own;
    for (const auto& [context, original] : paper_texts()) {
      const std::string translated =
          context.empty() ? tr(language, original) : trc(language, context, original);
      EXPECT_NE(translated, original) << "\"" << original << "\" has no " << language << " text";
      for (const std::string& w : words_of(original)) english.insert(w);
      for (const std::string& w : words_of(translated)) own.insert(w);
    }
    std::vector<std::string> left;
    for (const std::string& w : english) {
      if (own.contains(w)) continue;
      if (std::regex_search(text, std::regex("\\b" + w + "\\b"))) left.push_back(w);
    }
    return left;
  }
};

TEST_F(PapersInLanguageTest, GermanPapersHaveNoEnglishWordsAndMoneyAsOnScreen) {
  ASSERT_GE(paper_texts().size(), 10u);
  ok("save_business", R"({"business":{"name":"Eisenwaren Huber","currency":"EUR"}})");
  ok("save_language", R"({"language":"de"})");
  const auto schraube =
      add_item({{"name", "Schraube"}, {"sku", "S-1"}, {"unit_price", 1234.5}, {"order_pack", 12}});
  const auto mutter = add_item({{"name", "Mutter"}, {"sku", "M-1"}});

  // A draft to no supplier, bought partly in packs, with a note.
  const auto id = std::stoll(
      ok("save_order", json{{"order",
                             {{"supplier", ""},
                              {"note", "Bitte liefern"},
                              {"lines",
                               {{{"id", schraube}, {"quantity", 24}, {"unit_cost", 1234.5}},
                                {{"id", mutter}, {"quantity", 3}, {"unit_cost", 0.25}}}}}}}
                           .dump()));
  desktop.save_path = (dir / "order.pdf").string();
  ok("save_order_pdf", json{{"id", id}}.dump());
  const std::string order = pdf_text(dir / "order.pdf");
  EXPECT_THAT(english_left(order, "de"), ::testing::IsEmpty()) << order;
  for (const char* words : {"No supplier", "Note", "DRAFT", "Cases", "Line total"}) {
    EXPECT_THAT(order, HasSubstr(tr("de", words))) << words;
  }
  // Whole, not cut to its column.
  EXPECT_THAT(order, HasSubstr(trc("de", "paper column", "SKU") + " "));
  EXPECT_THAT(order, HasSubstr(fill(tr("de", "Purchase order {number}"), "number", "PO-0001")));
  // 24 at 1234.50 and 3 at 0.25, as the page writes euros in German.
  for (const char* money : {"1.234,50 €", "29.628,00 €", "29.628,75 €", "0,75 €"}) {
    EXPECT_THAT(order, HasSubstr(money));
  }

  // The report's frame: its pages' foot; the rest is the page's, in German.
  json rows = json::array();
  for (int r = 0; r < 60; ++r) rows.push_back(json::array({"Teil " + std::to_string(r), "1"}));
  const json report = {
      {"title", "Inventurbericht"},
      {"date", "18.12.2026"},
      {"blocks",
       {{{"heading", "Bestand"},
         {"columns",
          {{{"label", "Artikel"}, {"width", 2}}, {{"label", "Bestand"}, {"right", true}}}},
         {"rows", rows}}}}};
  desktop.print_to = (dir / "report.pdf").string();
  EXPECT_EQ(ok("print_report", json{{"report", report}}.dump()), "\"printed\"");
  const std::string printed = pdf_text(dir / "report.pdf");
  EXPECT_THAT(english_left(printed, "de"), ::testing::IsEmpty()) << printed;
  EXPECT_THAT(printed,
              HasSubstr(fill(fill(tr("de", "Page {n} of {total}"), "n", "2"), "total", "2")));

  // A label sheet with prices.
  desktop.save_path = (dir / "labels.pdf").string();
  ok("save_labels", json{{"labels", {{{"id", schraube}, {"copies", 2}}}},
                         {"sheet", "a4-63.5x38.1"},
                         {"price", true}}
                        .dump());
  const std::string labels = pdf_text(dir / "labels.pdf");
  EXPECT_THAT(english_left(labels, "de"), ::testing::IsEmpty()) << labels;
  EXPECT_THAT(labels, HasSubstr("1.234,50 €"));
}

// The language is the store's: English papers in English.
TEST_F(PapersInLanguageTest, EnglishPapersKeepTheirWords) {
  ok("save_language", R"({"language":"en"})");
  const auto bolt = add_item({{"name", "Bolt"}, {"sku", "B-1"}});
  const auto id = std::stoll(
      ok("save_order",
         json{{"order",
               {{"supplier", ""}, {"lines", {{{"id", bolt}, {"quantity", 2}, {"unit_cost", 1}}}}}}}
             .dump()));
  desktop.save_path = (dir / "order.pdf").string();
  ok("save_order_pdf", json{{"id", id}}.dump());
  const std::string order = pdf_text(dir / "order.pdf");
  for (const char* words : {"Purchase order PO-0001", "To: No supplier", "Line total", "DRAFT"}) {
    EXPECT_THAT(order, HasSubstr(words));
  }
}

}  // namespace
}  // namespace corvantis::testing
