/*
 * These tests cover get_language, save_language and interface_texts, run as commands against a
 * real store. The answer has two sources: the row in interface_language, which wins when it holds
 * a supported language, and otherwise the locale variables of the process, with English as the
 * last resort. The fixture clears those variables before the store opens, so a test sees only the
 * LANG it sets itself. The catalogs are checked against the translators' .po files, which po_texts
 * parses on its own after msgcat has flattened them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/languages.hpp"
#include "support/store_fixture.hpp"

namespace corvantis::testing {
namespace {

// The system's choice is read from the environment, so each test sets it and
// puts back what the run had.
class LanguageTest : public StoreTest {
 protected:
  // The variables are cleared before the base class sets up, so the store is opened without any
  // language setting from the run.
  void SetUp() override {
    for (const char* name : kNames) {
      const char* value = std::getenv(name);
      // The value is copied at once because the pointer from getenv may not survive later changes
      // to the environment. nullopt records a variable that was unset, which is not the same as
      // one set to an empty string.
      m_saved.emplace_back(value ? std::optional<std::string>(value) : std::nullopt);
      ::unsetenv(name);
    }
    StoreTest::SetUp();
  }
  void TearDown() override {
    StoreTest::TearDown();
    // m_saved was filled in the order of kNames, so one index serves both.
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
      if (m_saved[i]) {
        ::setenv(kNames[i], m_saved[i]->c_str(), 1);
      } else {
        ::unsetenv(kNames[i]);
      }
    }
  }

 private:
  static constexpr const char* kNames[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
  std::vector<std::optional<std::string>> m_saved;
};

TEST_F(LanguageTest, FirstStartFollowsTheSystemUntilOneIsChosen) {
  EXPECT_EQ(ok("get_language"), R"("en")");
  ::setenv("LANG", "pt_BR.UTF-8", 1);
  EXPECT_EQ(ok("get_language"), R"("pt-BR")");
  ::setenv("LANG", "sv_SE.UTF-8", 1);
  // Swedish is not among the seven languages, so the answer falls back to English instead of
  // failing.
  EXPECT_EQ(ok("get_language"), R"("en")");

  EXPECT_EQ(ok("save_language", R"({"language":"de"})"), "null");
  ::setenv("LANG", "fr_FR.UTF-8", 1);
  // Once a language is saved, a change of LANG no longer matters.
  EXPECT_EQ(ok("get_language"), R"("de")");
  reopen();
  EXPECT_EQ(ok("get_language"), R"("de")");
  // quote() shows the storage class as well: 1 is a bare integer and 'de' a quoted text, in a
  // single row.
  EXPECT_EQ(db->text("SELECT quote(id)||quote(language) FROM interface_language"), "1'de'");
}

TEST_F(LanguageTest, TheChoiceBesideTheBusinessLeavesTheBusinessTableAsItWas) {
  ok("save_language", R"({"language":"nl"})");
  ok("save_language", R"({"language":"pt-BR"})");
  // The second save replaces the first: the count of 1 is joined to the language of the one row
  // left.
  EXPECT_EQ(db->text("SELECT count(*)||language FROM interface_language"), "1pt-BR");
  EXPECT_EQ(db->text("SELECT group_concat(name) FROM pragma_table_info('business')"),
            "id,name,email,phone,address,logo,currency");
}

TEST_F(LanguageTest, OnlyTheSevenAreTaken) {
  // Names must match exactly: a bare "pt", another letter case, a leading space and an empty
  // string are all refused.
  for (const char* args : {R"({"language":"pt"})", R"({"language":"DE"})", R"({"language":" de"})",
                           R"({"language":""})"}) {
    EXPECT_EQ(error("save_language", args),
              "invalid args `language` for command `save_language`: expected one of en, de, fr, "
              "es, it, nl, pt-BR")
        << args;
  }
  EXPECT_EQ(error("save_language", R"({"language":7})"),
            "invalid args `language` for command `save_language`: invalid type: integer `7`, "
            "expected a string");
  EXPECT_EQ(error("save_language", "{}"),
            "invalid args `language` for command `save_language`: command save_language missing "
            "required key language");
  // None of the refused calls above may leave a row behind.
  EXPECT_EQ(db->text("SELECT count(*) FROM interface_language"), "0");
}

TEST_F(LanguageTest, AStoredLanguageThatIsNotOursFollowsTheSystem) {
  ::setenv("LANG", "it_IT.UTF-8", 1);
  // The row is written directly because save_language would refuse this value.
  db->exec("INSERT INTO interface_language VALUES (1,'klingon')");
  EXPECT_EQ(ok("get_language"), R"("it")");
  // A row without a language counts as no choice, just like an unknown one.
  db->exec("UPDATE interface_language SET language=NULL");
  EXPECT_EQ(ok("get_language"), R"("it")");
}

// A translator's .po file as gettext reads it (flattened by msgcat first):
// each translated entry that is not fuzzy, keyed as the page keys it.
nlohmann::json po_texts(const std::filesystem::path& po) {
  const TempDir dir;
  // --no-wrap keeps msgcat from folding long strings at the page width. That matters because the
  // loop below takes a string only from the line that holds its keyword.
  const std::string command =
      "msgcat --no-wrap -o '" + (dir / "flat.po").string() + "' '" + po.string() + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  const std::string text = read_file(dir / "flat.po");
  // Takes what stands between the first quote and the closing one, which must be the last
  // character, and resolves escapes: \n and \t become newline and tab, and any other escaped
  // character stands for itself, so a\"b gives a"b.
  const auto unquote = [](std::string_view line) {
    line = line.substr(line.find('"') + 1);
    line.remove_suffix(1);
    std::string out;
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] != '\\' || i + 1 == line.size()) {
        out += line[i];
        continue;
      }
      const char next = line[++i];
      out += next == 'n' ? '\n' : next == 't' ? '\t' : next;
    }
    return out;
  };
  nlohmann::json texts = nlohmann::json::object();
  std::string context, id;
  bool fuzzy = false, has_context = false, counted = false;
  std::vector<std::string> forms;
  // Stores the entry gathered so far and clears the state for the next. An entry with any empty
  // form counts as untranslated and is left out, and the .po header goes the same way because its
  // msgid is empty.
  const auto flush = [&] {
    const bool translated = !forms.empty() && std::all_of(forms.begin(), forms.end(),
                                                          [](auto& f) { return !f.empty(); });
    if (!id.empty() && !fuzzy && translated) {
      // Context and msgid are joined by the byte 4, as gettext does, so one word used in two
      // contexts keeps two translations.
      const std::string key = has_context ? context + "\x04" + id : id;
      // An entry with a plural is always an array, even if the language has a single form; others
      // are a plain string.
      texts[key] = counted ? nlohmann::json(forms) : nlohmann::json(forms[0]);
    }
    context.clear(), id.clear(), forms.clear();
    fuzzy = has_context = counted = false;
  };
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::string_view line = rest.substr(0, rest.find('\n'));
    // The extra 1 skips the newline; min covers a last line that ends without one.
    rest.remove_prefix(std::min(rest.size(), line.size() + 1));
    if (line.empty()) {
      flush();
    } else if (line.starts_with("#,")) {
      fuzzy = line.find("fuzzy") != std::string_view::npos;
    } else if (line.starts_with("msgctxt ")) {
      has_context = true;
      context = unquote(line);
    } else if (line.starts_with("msgid_plural ")) {
      // The plural msgid only marks the entry as counted; the key stays the singular msgid.
      counted = true;
    } else if (line.starts_with("msgid ")) {
      id = unquote(line);
    } else if (line.starts_with("msgstr")) {
      // The prefix has no trailing space so that it also matches msgstr[0], msgstr[1] and so on.
      // They are appended in file order, which makes the array index the plural form's number.
      forms.push_back(unquote(line));
    }
  }
  // The last entry need not be followed by a blank line. If it was, id is already empty and this
  // call adds nothing.
  flush();
  return texts;
}

// The page gets each language's words as the translators wrote them.
TEST_F(LanguageTest, InterfaceTextsAreThePoFilesTranslations) {
  for (std::string_view language : interface_languages()) {
    SCOPED_TRACE(std::string(language));
    const auto answer = nlohmann::json::parse(
        ok("interface_texts", R"({"language":")" + std::string(language) + R"("})"));
    EXPECT_EQ(answer.at("language"), language);
    if (language == "en") {
      // English has no catalog to compare with: its texts are an empty object.
      EXPECT_EQ(answer.at("texts"), nlohmann::json::object());
      continue;
    }
    std::string file(language);
    // The language is written with a hyphen, its .po file with an underscore.
    if (file == "pt-BR") file = "pt_BR";
    const nlohmann::json expected =
        po_texts(std::filesystem::path(CORVANTIS_PO_DIR) / (file + ".po"));
    EXPECT_EQ(answer.at("texts"), expected);
  }
}

// Unlike a system locale, a language named in the call never falls back to English: "sv" is an
// error here, and so is "pt_BR", the spelling of the file name.
TEST_F(LanguageTest, InterfaceTextsOfAnotherLanguageAreRefused) {
  for (const char* args : {R"({"language":"pt"})", R"({"language":"pt_BR"})",
                           R"({"language":"sv"})", R"({"language":""})"}) {
    EXPECT_EQ(error("interface_texts", args),
              "invalid args `language` for command `interface_texts`: expected one of en, de, fr, "
              "es, it, nl, pt-BR")
        << args;
  }
  EXPECT_EQ(error("interface_texts", R"({"language":7})"),
            "invalid args `language` for command `interface_texts`: invalid type: integer `7`, "
            "expected a string");
}

// Asked for without a language (as the page does at its start, before it
// knows which), the catalog is the stored language's.
TEST_F(LanguageTest, InterfaceTextsWithoutALanguageAreTheStoredOnes) {
  EXPECT_EQ(nlohmann::json::parse(ok("interface_texts")).at("language"),
            nlohmann::json::parse(ok("get_language")));
  ok("save_language", R"({"language":"fr"})");
  // No arguments at all, an empty object and an explicit null all mean that no language was given.
  for (const char* args : {"", "{}", R"({"language":null})"}) {
    const nlohmann::json answer = nlohmann::json::parse(ok("interface_texts", args));
    EXPECT_EQ(answer.at("language"), "fr") << args;
    EXPECT_EQ(answer.at("texts"),
              nlohmann::json::parse(ok("interface_texts", R"({"language":"fr"})")).at("texts"))
        << args;
  }
}

}  // namespace
}  // namespace corvantis::testing
