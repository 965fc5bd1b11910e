#include <gtest/gtest.h>

#include <map>
#include <string>

#include "base/languages.hpp"

namespace corvantis::testing {
namespace {

struct System {
  std::map<std::string, std::string> variables;
  const char* language;
};

class SystemLanguageTest : public ::testing::TestWithParam<System> {};

TEST_P(SystemLanguageTest, FollowsTheFirstVariableSetAndIsEnglishWhenNoneIsOurs) {
  const auto& variables = GetParam().variables;
  EXPECT_EQ(language_of_system([&](const char* name) {
              const auto found = variables.find(name);
              return found == variables.end() ? std::string() : found->second;
            }),
            GetParam().language);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SystemLanguageTest,
    ::testing::Values(
        System{{}, "en"}, System{{{"LANG", "de_DE.UTF-8"}}, "de"},
        System{{{"LANG", "de_AT.UTF-8@euro"}}, "de"}, System{{{"LANG", "fr_CA.UTF-8"}}, "fr"},
        System{{{"LANG", "es_MX"}}, "es"}, System{{{"LANG", "it_IT.UTF-8"}}, "it"},
        System{{{"LANG", "nl_BE.UTF-8"}}, "nl"}, System{{{"LANG", "pt_BR.UTF-8"}}, "pt-BR"},
        System{{{"LANG", "pt_PT.UTF-8"}}, "en"}, System{{{"LANG", "pt"}}, "en"},
        System{{{"LANG", "ja_JP.UTF-8"}}, "en"}, System{{{"LANG", "C.UTF-8"}}, "en"},
        System{{{"LANG", "POSIX"}}, "en"}, System{{{"LANG", "en_GB.UTF-8"}}, "en"},
        // LC_MESSAGES before LANG, LC_ALL before both, LANGUAGE before all.
        System{{{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_FR.UTF-8"}}, "fr"},
        System{{{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_FR"}, {"LC_ALL", "it_IT"}}, "it"},
        System{{{"LANGUAGE", "nl"}, {"LC_ALL", "it_IT"}, {"LANG", "de_DE"}}, "nl"},
        // The first of LANGUAGE's wishes that is ours.
        System{{{"LANGUAGE", "ja:pt_PT:es:de"}, {"LANG", "fr_FR"}}, "es"},
        // None of LANGUAGE's wishes is ours: the locale decides.
        System{{{"LANGUAGE", "ja:ko"}, {"LANG", "fr_FR.UTF-8"}}, "fr"},
        System{{{"LANGUAGE", ""}, {"LANG", "es_ES.UTF-8"}}, "es"},
        // An empty LC_ALL is not set; a set one that is not ours is English.
        System{{{"LC_ALL", ""}, {"LANG", "es_ES.UTF-8"}}, "es"},
        System{{{"LC_ALL", "ja_JP.UTF-8"}, {"LANG", "es_ES.UTF-8"}}, "en"}));

TEST(InterfaceLanguages, DaysAreWrittenTheRegionsWay) {
  EXPECT_EQ(day_text("2026-03-10", "en"), "2026-03-10");
  EXPECT_EQ(day_text("2026-03-10", "de"), "10.03.2026");
  EXPECT_EQ(day_text("2026-03-10", "fr"), "10/03/2026");
  EXPECT_EQ(day_text("2026-03-10", "es"), "10/03/2026");
  EXPECT_EQ(day_text("2026-03-10", "it"), "10/03/2026");
  EXPECT_EQ(day_text("2026-03-10", "nl"), "10-03-2026");
  EXPECT_EQ(day_text("2026-03-10", "pt-BR"), "10/03/2026");
  EXPECT_EQ(day_text("2026-3-10", "de"), "2026-3-10");
  EXPECT_EQ(day_text("", "de"), "");
}

TEST(InterfaceLanguages, AreTheSeven) {
  std::string all;
  for (std::string_view language : interface_languages()) all += std::string(language) + " ";
  EXPECT_EQ(all, "en de fr es it nl pt-BR ");
  EXPECT_TRUE(is_interface_language("pt-BR"));
  EXPECT_FALSE(is_interface_language("pt"));
  EXPECT_FALSE(is_interface_language("DE"));
  EXPECT_FALSE(is_interface_language(""));
}

}  // namespace
}  // namespace corvantis::testing
