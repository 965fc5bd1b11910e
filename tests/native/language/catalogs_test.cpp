#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "base/languages.hpp"
#include "language/catalogs.hpp"
#include "language/plural_rules.hpp"
#include "language/translate.hpp"
#include "support/temp_dir.hpp"

namespace corvantis::testing {
namespace {

const std::filesystem::path kPoDir = CORVANTIS_PO_DIR;

std::string po_name(std::string_view language) {
  std::string name(language);
  if (auto dash = name.find('-'); dash != std::string::npos) name[dash] = '_';
  return name + ".po";
}

// Each translator's file declares the plural rule the program counts by.
TEST(Catalogs, EachPoFileDeclaresThePluralRuleOfTheTable) {
  for (std::string_view language : interface_languages()) {
    if (language == "en") continue;
    SCOPED_TRACE(std::string(language));
    const std::string po = read_file(kPoDir / po_name(language));
    std::smatch header;
    ASSERT_TRUE(std::regex_search(po, header, std::regex(R"re("Plural-Forms: ([^"]*)\\n")re")));
    EXPECT_EQ(header[1].str(), language::plural_rule(language).header);
  }
}

TEST(Catalogs, PluralRulesPickTheFormEachLanguageUses) {
  struct Case {
    std::string_view language;
    std::uint64_t n;
    std::size_t form;
  };
  for (const Case& c : {Case{"en", 0, 1},
                        {"en", 1, 0},
                        {"en", 2, 1},
                        {"de", 0, 1},
                        {"de", 1, 0},
                        {"nl", 21, 1},
                        {"fr", 0, 0},
                        {"fr", 1, 0},
                        {"fr", 2, 1},
                        {"pt-BR", 0, 0},
                        {"pt-BR", 1, 0},
                        {"pt-BR", 1000, 1},
                        {"sv", 0, 1},
                        {"sv", 1, 0}}) {
    EXPECT_EQ(language::plural_rule(c.language).form(c.n), c.form) << c.language << " " << c.n;
  }
}

// The program carries each language's current translations: the bytes
// msgfmt makes from the .po file now.
TEST(Catalogs, TheProgramCarriesEachLanguageAsMsgfmtCompilesItNow) {
  std::size_t carried = 0;
  for (std::string_view language : interface_languages()) {
    if (language == "en") continue;
    SCOPED_TRACE(std::string(language));
    const TempDir dir;
    const std::string command = "msgfmt -o '" + (dir / "out.mo").string() + "' '" +
                                (kPoDir / po_name(language)).string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string expected = read_file(dir / "out.mo");
    for (const auto& embedded : language::embedded_catalogs()) {
      if (embedded.language != language) continue;
      ++carried;
      EXPECT_EQ(
          std::string(reinterpret_cast<const char*>(embedded.bytes.data()), embedded.bytes.size()),
          expected);
    }
    const auto* catalog = language::catalog(language);
    ASSERT_NE(catalog, nullptr);
    EXPECT_EQ(catalog->header("Plural-Forms"), language::plural_rule(language).header);
  }
  EXPECT_EQ(carried, interface_languages().size() - 1);
}

// tr and trn answer each catalog's translations, counted ones by the
// language's rule, and the English for anything else.
TEST(Catalogs, TrAndTrnAnswerTheCatalogAndEnglishOtherwise) {
  for (std::string_view language : interface_languages()) {
    if (language == "en") continue;
    SCOPED_TRACE(std::string(language));
    const auto* catalog = language::catalog(language);
    ASSERT_NE(catalog, nullptr);
    catalog->each([&](std::string_view original, std::string_view translation, bool counted) {
      if (original.find('\4') != std::string_view::npos) return;
      if (!counted) {
        EXPECT_EQ(tr(language, original), translation);
        return;
      }
      const std::string_view other = "(the plural, unused while translated)";
      for (std::uint64_t n : {0, 1, 2, 5}) {
        std::string_view forms = translation;
        for (std::size_t i = language::plural_rule(language).form(n); i > 0; --i) {
          forms.remove_prefix(forms.find('\0') + 1);
        }
        EXPECT_EQ(trn(language, original, other, n), forms.substr(0, forms.find('\0')));
      }
    });
    EXPECT_EQ(tr(language, "A text no catalog has"), "A text no catalog has");
    EXPECT_EQ(trn(language, "{n} thing no catalog has", "{n} things", 1),
              "{n} thing no catalog has");
    EXPECT_EQ(trn(language, "{n} thing no catalog has", "{n} things", 3), "{n} things");
  }
  EXPECT_EQ(tr("en", "Total"), "Total");
  EXPECT_EQ(tr("sv", "Total"), "Total");
  EXPECT_EQ(trn("en", "{n} item", "{n} items", 0), "{n} items");
  EXPECT_EQ(trn("en", "{n} item", "{n} items", 1), "{n} item");
}

TEST(Catalogs, FillPutsEachNamedValueInPlace) {
  EXPECT_EQ(fill("Page {n} of {total}", "n", "2"), "Page 2 of {total}");
  EXPECT_EQ(fill(fill("Page {n} of {total}", "n", "2"), "total", "9"), "Page 2 of 9");
  EXPECT_EQ(fill("{n} and {n}", "n", "{n}{n}"), "{n}{n} and {n}{n}");
  EXPECT_EQ(fill("no value", "n", "1"), "no value");
}

}  // namespace
}  // namespace corvantis::testing
