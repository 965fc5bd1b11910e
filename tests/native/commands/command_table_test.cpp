#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "commands/command_table.hpp"
#include "commands/invoke.hpp"

namespace corvantis::testing {
namespace {

// The page's command client keeps a list of the commands that only read, so
// that the list it asked for at start is still current after them. That list
// must be the table's: a writing command missing from the table's writes
// would let the page show a list older than the store.
std::set<std::string> page_reading_commands() {
  std::ifstream file(CORVANTIS_PAGE_DIR "/db.js");
  std::stringstream text;
  text << file.rdbuf();
  const std::string source = text.str();
  std::smatch found;
  EXPECT_TRUE(std::regex_search(source, found, std::regex(R"(readOnly = new Set\(\[([^\]]*)\]\))")))
      << "db.js has no readOnly list";
  std::set<std::string> names;
  const std::string list = found[1].str();
  const std::regex quoted("'([a-z_]+)'");
  for (auto it = std::sregex_iterator(list.begin(), list.end(), quoted);
       it != std::sregex_iterator(); ++it) {
    names.insert((*it)[1].str());
  }
  return names;
}

TEST(CommandTableTest, ThePagesReadingCommandsAreTheTables) {
  std::set<std::string> table_reads;
  for (const Command& command : command_table()) {
    if (command.access == Access::reads) table_reads.insert(std::string(command.name));
  }
  EXPECT_FALSE(table_reads.empty());
  EXPECT_EQ(page_reading_commands(), table_reads);
}

TEST(CommandTableTest, NamesAreUniqueAndFlagsAnswerByName) {
  std::set<std::string_view> names;
  for (const Command& command : command_table()) {
    EXPECT_TRUE(names.insert(command.name).second) << command.name << " listed twice";
    EXPECT_EQ(find_command(command.name), &command);
    EXPECT_EQ(only_reads(command.name), command.access == Access::reads) << command.name;
    EXPECT_EQ(waits_for_user(command.name), command.asks == Asks::user) << command.name;
  }
  EXPECT_EQ(find_command("no_such_command"), nullptr);
  EXPECT_FALSE(only_reads("no_such_command"));
  EXPECT_FALSE(waits_for_user("no_such_command"));
}

}  // namespace
}  // namespace corvantis::testing
