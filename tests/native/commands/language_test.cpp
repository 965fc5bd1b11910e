#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "support/store_fixture.hpp"

namespace corvantis::testing {
namespace {

// The system's choice is read from the environment, so each test sets it and
// puts back what the run had.
class LanguageTest : public StoreTest {
 protected:
  void SetUp() override {
    for (const char* name : kNames) {
      const char* value = std::getenv(name);
      m_saved.emplace_back(value ? std::optional<std::string>(value) : std::nullopt);
      ::unsetenv(name);
    }
    StoreTest::SetUp();
  }
  void TearDown() override {
    StoreTest::TearDown();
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
  EXPECT_EQ(ok("get_language"), R"("en")");

  EXPECT_EQ(ok("save_language", R"({"language":"de"})"), "null");
  ::setenv("LANG", "fr_FR.UTF-8", 1);
  EXPECT_EQ(ok("get_language"), R"("de")");
  reopen();
  EXPECT_EQ(ok("get_language"), R"("de")");
  EXPECT_EQ(db->text("SELECT quote(id)||quote(language) FROM interface_language"), "1'de'");
}

TEST_F(LanguageTest, TheChoiceBesideTheBusinessLeavesTheBusinessTableAsItWas) {
  ok("save_language", R"({"language":"nl"})");
  ok("save_language", R"({"language":"pt-BR"})");
  EXPECT_EQ(db->text("SELECT count(*)||language FROM interface_language"), "1pt-BR");
  EXPECT_EQ(db->text("SELECT group_concat(name) FROM pragma_table_info('business')"),
            "id,name,email,phone,address,logo,currency");
}

TEST_F(LanguageTest, OnlyTheSevenAreTaken) {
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
  EXPECT_EQ(db->text("SELECT count(*) FROM interface_language"), "0");
}

TEST_F(LanguageTest, AStoredLanguageThatIsNotOursFollowsTheSystem) {
  ::setenv("LANG", "it_IT.UTF-8", 1);
  db->exec("INSERT INTO interface_language VALUES (1,'klingon')");
  EXPECT_EQ(ok("get_language"), R"("it")");
  db->exec("UPDATE interface_language SET language=NULL");
  EXPECT_EQ(ok("get_language"), R"("it")");
}

}  // namespace
}  // namespace corvantis::testing
