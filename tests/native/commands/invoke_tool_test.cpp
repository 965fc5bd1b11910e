// The command tool as a user runs it: the built executable on a real store,
// fed through its standard input.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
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
  InvokeTool tool(
      dir / "data",
      [](int fd) {
        const std::string chunk(1 << 20, ' ');
        write_all(fd, R"({"command":"get_business","args":{"pad":")");
        for (int i = 0; i < 400; ++i) write_all(fd, chunk);
        write_all(fd, "\"}}\n" + std::string(kBusinessLine) + "\n");
      },
      {.extra_args = {}, .address_space = kSmallAddressSpace, .wrapper = {}, .environment = {}});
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
      {.extra_args = {}, .address_space = kSmallAddressSpace, .wrapper = {}, .environment = {}});

  EXPECT_EQ(run.exit_status, 0) << "signal " << run.signal << "\n" << run.errors;
  EXPECT_THAT(run.lines, ElementsAre(StartsWith(R"({"error":")"), R"({"ok":[]})"));
}

// Items whose list and export are long enough to be given their room from a
// size estimate (more than the first rows the estimate is taken from), with
// texts the writers must escape or quote.
struct ListedItem {
  int id;
  std::string name_json;  // as JSON text
  std::string name_csv;   // as a CSV field
  int quantity;
};

// n with leading zeros to three digits, so names sort as numbers do.
std::string three_digits(int n) {
  std::string text = std::to_string(n);
  text.insert(0, text.size() < 3 ? 3 - text.size() : 0, '0');
  return text;
}

std::vector<ListedItem> save_items(std::string& input, int count) {
  std::vector<ListedItem> items;
  // Saved in the opposite order to their names, so ids and list order differ.
  for (int n = count - 1; n >= 0; --n) {
    const std::string number = three_digits(n);
    const std::string base = std::string("Item ") + number;
    const int id = count - n;
    if (n % 3 == 0) {
      input += R"({"command":"save_item","args":{"item":{"name":")" + base +
               R"( \"pro\", 6 mm","sku":"S)" + number + R"(","quantity":)" + std::to_string(n) +
               R"(,"unit_cost":1.25,"notes":"a\nb"}}})" + "\n";
      items.push_back(
          {id, "\"" + base + R"( \"pro\", 6 mm")", "\"" + base + R"( ""pro"", 6 mm")", n});
    } else {
      input += R"({"command":"save_item","args":{"item":{"name":")" + base + R"( Ø 12","sku":"S)" +
               number + R"(","quantity":)" + std::to_string(n) +
               R"(,"unit_cost":1.25,"notes":"a\nb"}}})" + "\n";
      items.push_back({id, "\"" + base + " Ø 12\"", base + " Ø 12", n});
    }
  }
  std::reverse(items.begin(), items.end());
  return items;
}

std::string stock_value(int quantity) {
  std::ostringstream text;
  text << quantity * 1.25;
  return text.str();
}

// What the envelope and the answers inside it are, byte for byte: each
// answer whole on one line, in its envelope, the list and export as long
// as the estimate of their size makes them.
TEST(InvokeTool, AnswersAreWrittenWholeInTheirEnvelopes) {
  TempDir dir;
  constexpr int kItems = 150;
  std::string input;
  const std::vector<ListedItem> items = save_items(input, kItems);
  const std::string csv_path = (dir / "stock.csv").string();

  std::vector<std::string> expected;
  for (int id = 1; id <= kItems; ++id) expected.push_back(R"({"ok":)" + std::to_string(id) + "}");

  std::string list = R"({"ok":[)";
  std::string csv =
      "Name,SKU,Category,Quantity,Unit Cost,Unit Price,Low Stock At,Stock Value (cost),Supplier,"
      "Notes\r\n";
  for (const ListedItem& item : items) {
    const std::string number = three_digits(item.quantity);
    if (item.id != items.front().id) list += ',';
    list += R"({"id":)" + std::to_string(item.id) + R"(,"name":)" + item.name_json +
            R"(,"sku":"S)" + number + R"(","category":"","quantity":)" +
            std::to_string(item.quantity) +
            R"(,"unit_cost":1.25,"unit_price":0,"low_stock":0,"supplier":""})";
    csv += item.name_csv + ",S" + number + ",," + std::to_string(item.quantity) + ",1.25,0,0," +
           stock_value(item.quantity) + ",,\"a\nb\"\r\n";
  }
  list += "]}";

  const struct {
    std::string line;
    std::string answer;
  } calls[] = {
      {R"({"command":"list_items"})", list},
      {R"({"command":"export_csv"})", R"({"ok":")" + csv_path + R"("})"},
      {R"({"command":"get_item","args":{"id":150}})",
       R"({"ok":{"id":150,"name":"Item 000 \"pro\", 6 mm","sku":"S000","category":"",)"
       R"("quantity":0,"unit_cost":1.25,"unit_price":0,"low_stock":0,"supplier":"",)"
       R"("notes":"a\nb","order_pack":1,"min_order":0,"barcodes":[]}})"},
      {R"({"command":"delete_item","args":{"id":999}})", R"({"ok":null})"},
      {R"({"command":"get_item","args":{"id":999}})", R"({"error":"Query returned no rows"})"},
      {R"({"command":"no \"such\" command"})",
       R"({"error":"Command no \"such\" command not found"})"},
      {"[]", R"({"error":"input line is not a JSON object"})"},
  };
  for (const auto& call : calls) {
    input += call.line + "\n";
    expected.push_back(call.answer);
  }

  ToolOptions options;
  options.extra_args = {"--save-to", csv_path};
  const ToolRun run = run_invoke_tool(dir / "data", input, options);
  EXPECT_EQ(run.exit_status, 0) << run.errors;
  ASSERT_EQ(run.lines.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(run.lines[i], expected[i]) << "answer " << i;
  }
  std::ifstream file(csv_path, std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
  EXPECT_EQ(written, csv);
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
