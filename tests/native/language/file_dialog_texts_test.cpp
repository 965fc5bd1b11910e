#include "language/file_dialog_texts.hpp"

#include <gtest/gtest.h>

#include <cctype>

#include <string>
#include <string_view>
#include <vector>

#include "base/languages.hpp"

namespace corvantis::testing {
namespace {

// The file types' names as the commands set them.
const std::vector<std::string_view> kFileTypes = {"PDF documents", "CSV", "CSV file",
                                                  "Inventory backup"};

// The letter a GTK button's mnemonic marks ("_Save" -> "s"), lower-cased
// (ASCII; "_Öffnen" gives the Ö's first byte, which is enough to compare).
std::string mnemonic(const std::string& label) {
  const auto mark = label.find('_');
  if (mark == std::string::npos || mark + 1 >= label.size()) return {};
  std::string letter = label.substr(mark + 1, 1);
  for (char& c : letter) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return letter;
}

TEST(FileDialogTexts, EnglishIsTheSource) {
  const FileChooserTexts save = file_chooser_texts("en", "PDF documents", true);
  EXPECT_EQ(save.filter, "PDF documents");
  EXPECT_EQ(save.accept, "_Save");
  EXPECT_EQ(save.cancel, "_Cancel");
  EXPECT_EQ(file_chooser_texts("en", "CSV file", false).accept, "_Open");
  const ReplaceQuestionTexts replace = replace_question_texts("en", "stock.csv", "exports");
  EXPECT_EQ(replace.question,
            "A file named “stock.csv” already exists. Do you want to replace it?");
  EXPECT_EQ(replace.detail,
            "The file already exists in “exports”. Replacing it will overwrite its contents.");
  EXPECT_EQ(replace.cancel, "_Cancel");
  EXPECT_EQ(replace.replace, "_Replace");
}

TEST(FileDialogTexts, GermanComesFromTheCatalog) {
  const FileChooserTexts save = file_chooser_texts("de", "PDF documents", true);
  EXPECT_EQ(save.filter, "PDF-Dokumente");
  EXPECT_EQ(save.accept, "_Speichern");
  EXPECT_EQ(save.cancel, "_Abbrechen");
  EXPECT_EQ(file_chooser_texts("de", "Inventory backup", false).accept, "_Öffnen");
  const ReplaceQuestionTexts replace = replace_question_texts("de", "Bestand.csv", "Export");
  EXPECT_EQ(replace.question,
            "Eine Datei namens „Bestand.csv“ ist bereits vorhanden. Möchten Sie sie ersetzen?");
  EXPECT_EQ(replace.detail,
            "Die Datei ist bereits in „Export“ vorhanden. Wenn Sie sie ersetzen, wird ihr Inhalt "
            "überschrieben.");
  EXPECT_EQ(replace.replace, "_Ersetzen");
}

// Every language but English says every text in its own words, keeps the
// file's and the folder's names, and gives each button of one dialog its
// own Alt letter.
TEST(FileDialogTexts, EachLanguageTranslatesEveryTextWithItsValuesAndDistinctMnemonics) {
  const FileChooserTexts english_save = file_chooser_texts("en", "CSV", true);
  const FileChooserTexts english_open = file_chooser_texts("en", "CSV", false);
  const ReplaceQuestionTexts english = replace_question_texts("en", "a%s{name}.pdf", "Docs");
  for (std::string_view language : interface_languages()) {
    if (language == "en") continue;
    SCOPED_TRACE(std::string(language));
    for (std::string_view type : kFileTypes) {
      const std::string filter = file_chooser_texts(language, type, true).filter;
      EXPECT_FALSE(filter.empty());
      EXPECT_NE(filter, type);
    }
    for (const bool saving : {true, false}) {
      const FileChooserTexts texts = file_chooser_texts(language, "CSV", saving);
      const FileChooserTexts& source = saving ? english_save : english_open;
      EXPECT_NE(texts.accept, source.accept);
      EXPECT_NE(texts.cancel, source.cancel);
      EXPECT_FALSE(mnemonic(texts.accept).empty()) << texts.accept;
      EXPECT_FALSE(mnemonic(texts.cancel).empty()) << texts.cancel;
      EXPECT_NE(mnemonic(texts.accept), mnemonic(texts.cancel))
          << texts.accept << " " << texts.cancel;
    }
    // A name that looks like a format or a placeholder goes in as it is.
    const ReplaceQuestionTexts texts = replace_question_texts(language, "a%s{name}.pdf", "Docs");
    EXPECT_NE(texts.question, english.question);
    EXPECT_NE(texts.detail, english.detail);
    EXPECT_NE(texts.question.find("a%s{name}.pdf"), std::string::npos) << texts.question;
    EXPECT_NE(texts.detail.find("Docs"), std::string::npos) << texts.detail;
    EXPECT_EQ(texts.detail.find('{'), std::string::npos) << texts.detail;
    EXPECT_NE(texts.replace, english.replace);
    EXPECT_FALSE(mnemonic(texts.replace).empty());
    EXPECT_NE(mnemonic(texts.replace), mnemonic(texts.cancel))
        << texts.replace << " " << texts.cancel;
  }
}

// A language none of ours gets the English.
TEST(FileDialogTexts, ALanguageNotOursIsEnglish) {
  EXPECT_EQ(file_chooser_texts("pt", "PDF documents", true).filter, "PDF documents");
  EXPECT_EQ(replace_question_texts("xx", "a", "b").replace, "_Replace");
}

}  // namespace
}  // namespace corvantis::testing
