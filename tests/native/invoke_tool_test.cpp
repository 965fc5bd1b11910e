// The command tool as a user runs it: the built executable on a real store,
// fed through its standard input.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/invoke_tool.hpp"
#include "support/raw_db.hpp"
#include "support/temp_dir.hpp"

namespace corvantis::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::StartsWith;

constexpr const char* kBusinessLine = R"({"command":"get_business"})";
constexpr const char* kBusinessAnswer =
    R"({"ok":{"name":"My Business","email":"","phone":"","address":"","logo":"","currency":"USD"}})";

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;  // ASan reserves terabytes of address space
#else
constexpr bool kSanitized = false;
#endif

// Address space for a tool that runs out of memory for real: what it needs
// to start and answer small lines, and not a lot more.
constexpr rlim_t kSmallAddressSpace = 160u << 20;

TEST(InvokeTool, DeepNestingIsAnsweredAndTheToolGoesOn) {
  TempDir dir;
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  const ToolRun run = run_invoke_tool(dir / "data", R"({"command":"get_item","args":)" + deep +
                                                        "}\n" + deep + "\n" + kBusinessLine + "\n");

  EXPECT_EQ(run.exit_status, 0) << "signal " << run.signal << "\n" << run.errors;
  EXPECT_THAT(run.lines,
              ElementsAre(StartsWith(R"({"error":"invalid args `id` for command `get_item`)"),
                          R"({"error":"input line is not a JSON object"})", kBusinessAnswer));
}

TEST(InvokeTool, LineTooLongForMemoryIsAnsweredAndTheToolGoesOn) {
  if (kSanitized) GTEST_SKIP() << "an address space limit cannot hold a sanitized build";
  TempDir dir;
  InvokeTool tool(dir / "data",
                  [](int fd) {
                    const std::string chunk(1 << 20, ' ');
                    write_all(fd, R"({"command":"get_business","args":{"pad":")");
                    for (int i = 0; i < 400; ++i) write_all(fd, chunk);
                    write_all(fd, "\"}}\n" + std::string(kBusinessLine) + "\n");
                  },
                  {.extra_args = {}, .address_space = kSmallAddressSpace});
  const ToolRun run = tool.finish();

  EXPECT_EQ(run.exit_status, 0) << "signal " << run.signal << "\n" << run.errors;
  EXPECT_THAT(run.lines,
              ElementsAre(R"({"error":"input line does not fit in memory"})", kBusinessAnswer));
}

TEST(InvokeTool, AnswerTooLargeForMemoryIsAnErrorAndTheToolGoesOn) {
  if (kSanitized) GTEST_SKIP() << "an address space limit cannot hold a sanitized build";
  TempDir dir;
  ASSERT_THAT(run_invoke_tool(dir / "data", "").exit_status, 0);
  {
    RawDb db(dir / "data" / "inventory.db");
    db.exec("UPDATE business SET logo=hex(zeroblob(60000000))");  // 120 MB of text
  }
  const ToolRun run = run_invoke_tool(
      dir / "data", std::string(kBusinessLine) + "\n" + R"({"command":"list_items"})" + "\n",
      {.extra_args = {}, .address_space = kSmallAddressSpace});

  EXPECT_EQ(run.exit_status, 0) << "signal " << run.signal << "\n" << run.errors;
  EXPECT_THAT(run.lines, ElementsAre(StartsWith(R"({"error":")"), R"({"ok":[]})"));
}

// Two processes on one item at once, one adjusting and one receiving: every
// call waits its turn, none is refused, and the sum is exact.
TEST(InvokeTool, TwoToolsAtOnceLoseNothing) {
  TempDir dir;
  ASSERT_EQ(
      run_invoke_tool(dir / "data", R"({"command":"save_item","args":{"item":{"name":"Bolt"}}})"
                                    "\n")
          .lines,
      std::vector<std::string>{R"({"ok":1})"});
  constexpr int kCalls = 300;
  const auto repeat = [](std::string line) {
    return [line = std::move(line) + "\n"](int fd) {
      for (int i = 0; i < kCalls; ++i) write_all(fd, line);
    };
  };
  InvokeTool adjusting(
      dir / "data", repeat(R"({"command":"adjust_stock","args":{"id":1,"change":1,"reason":""}})"));
  InvokeTool receiving(
      dir / "data",
      repeat(R"({"command":"receive_stock","args":{"lines":[{"id":1,"qty":2}],"reference":""}})"));
  const ToolRun adjusted = adjusting.finish();
  const ToolRun received = receiving.finish();

  EXPECT_EQ(adjusted.exit_status, 0) << adjusted.errors;
  EXPECT_EQ(received.exit_status, 0) << received.errors;
  EXPECT_EQ(std::count_if(adjusted.lines.begin(), adjusted.lines.end(),
                          [](const std::string& line) { return line.starts_with(R"({"ok":)"); }),
            kCalls);
  EXPECT_EQ(std::count(received.lines.begin(), received.lines.end(), R"({"ok":1})"), kCalls);
  RawDb db(dir / "data" / "inventory.db");
  EXPECT_EQ(db.text("SELECT quantity FROM inventory"), std::to_string(kCalls * 3));
  EXPECT_EQ(db.text("SELECT count(*) FROM stock_log"), std::to_string(kCalls * 2));
}

}  // namespace
}  // namespace corvantis::testing
