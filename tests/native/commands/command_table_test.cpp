#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "commands/command_table.hpp"
#include "commands/invoke.hpp"

namespace corvantis::testing {
namespace {

// The page's command client is handed the reading commands' names with its
// bridge, so that the list it asked for at start is still current after
// them: exactly the table's reading commands, as a JSON array.
TEST(CommandTableTest, ThePagesReadingCommandsAreTheTables) {
  std::set<std::string> table_reads;
  for (const Command& command : command_table()) {
    if (command.access == Access::reads) table_reads.insert(std::string(command.name));
  }
  EXPECT_TRUE(table_reads.contains("list_items"));
  EXPECT_FALSE(table_reads.contains("save_item"));
  const auto handed = nlohmann::json::parse(reading_commands_json());
  EXPECT_EQ(handed.get<std::set<std::string>>(), table_reads);
  EXPECT_EQ(handed.size(), table_reads.size());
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
