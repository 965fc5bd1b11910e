#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "commands/invoke.hpp"
#include "store/store.hpp"
#include "support/raw_db.hpp"
#include "support/scripted_desktop.hpp"
#include "support/temp_dir.hpp"

namespace corvantis::testing {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kItems = 3000;
constexpr int kRounds = 20;

// What an apply leaves, without the times it stamps: quantities, movements
// and the draft.
std::string state_of(RawDb& db) {
  std::string state;
  for (const char* query :
       {"SELECT group_concat(id||'='||quantity, ' ') FROM (SELECT * FROM inventory ORDER BY id)",
        "SELECT count(*) FROM stock_log",
        "SELECT group_concat(item_id||':'||change||':'||reason, ' ') "
        "FROM (SELECT * FROM stock_log ORDER BY id)",
        "SELECT count(*)||' '||ifnull(max(started),'-') FROM count_draft",
        "SELECT group_concat(seq||':'||item_id||'='||counted, ' ') "
        "FROM (SELECT * FROM count_draft_line ORDER BY seq)"}) {
    state += db.text(query) + "\n";
  }
  return state;
}

// A child process that opens the store and applies its count. It writes 'b'
// to the pipe just before the apply and 'e' with the answer after it.
struct Child {
  pid_t pid = -1;
  int from_child = -1;
};

Child start_apply(const std::filesystem::path& data_dir) {
  int ends[2];
  if (::pipe(ends) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(ends[0]);
    const auto say = [&](const std::string& text) {
      return ::write(ends[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
    };
    auto store = open_store(data_dir);
    if (!store) {
      say("x" + store.error());
      ::_exit(1);
    }
    ScriptedDesktop desktop;
    if (!say("b")) ::_exit(1);
    const Reply reply = invoke(**store, desktop, "apply_count", R"({"reference":"Night count"})");
    say("e" + reply.text);
    ::_exit(0);
  }
  ::close(ends[1]);
  return {pid, ends[0]};
}

// Everything the child writes until it is gone.
std::string read_to_end(int fd) {
  std::string text;
  char buffer[256];
  ssize_t got = 0;
  while ((got = ::read(fd, buffer, sizeof buffer)) > 0) {
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return text;
}

bool wait_for_start(int fd, std::string& said) {
  char first = 0;
  if (::read(fd, &first, 1) != 1) return false;
  said = first;
  return first == 'b';
}

class CountCrashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    {
      auto store = open_store(template_dir());
      ASSERT_TRUE(store) << store.error();
    }
    RawDb db(template_dir() / "inventory.db");
    // Quantities with fractions and a draft whose differences are -1, 0
    // and +0.5 in turn, plus lines of items deleted since they were counted.
    db.exec(
        "BEGIN;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<" +
        std::to_string(kItems) +
        ") INSERT INTO inventory (name,sku,quantity) SELECT 'Item '||i,'SKU-'||i,i*0.25+3 FROM n;"
        "INSERT INTO count_draft (id,started) VALUES (1,'2024-05-01 08:00:00');"
        "INSERT INTO count_draft_line (item_id,counted) SELECT id, "
        "CASE id%3 WHEN 0 THEN quantity-1 WHEN 1 THEN quantity ELSE quantity+0.5 END "
        "FROM inventory ORDER BY random();"
        "INSERT INTO count_draft_line (item_id,counted) VALUES (900001,1),(900002,0);"
        "COMMIT;");
    before = state_of(db);
  }

  std::filesystem::path template_dir() const { return dir / "template"; }

  // A fresh copy of the template store for one round.
  std::filesystem::path round_dir(int round) {
    const auto data_dir = dir / ("round-" + std::to_string(round));
    std::filesystem::create_directories(data_dir);
    std::filesystem::copy_file(template_dir() / "inventory.db", data_dir / "inventory.db");
    return data_dir;
  }

  TempDir dir;
  std::string before;
};

// SIGKILL at points spread over the time an apply takes, from just after it
// begins to past its end: every round leaves either the whole count booked
// with an empty draft, or nothing booked with the draft exactly as it was.
TEST_F(CountCrashTest, KillDuringApplyLeavesAllOrNothing) {
  // One apply run to its end shows what "all" looks like and how long it takes.
  const auto whole_dir = round_dir(-1);
  Child whole = start_apply(whole_dir);
  ASSERT_GT(whole.pid, 0) << std::strerror(errno);
  std::string said;
  ASSERT_TRUE(wait_for_start(whole.from_child, said)) << said << read_to_end(whole.from_child);
  const auto started = Clock::now();
  said = read_to_end(whole.from_child);
  const auto apply_time = Clock::now() - started;
  ::close(whole.from_child);
  int status = 0;
  ::waitpid(whole.pid, &status, 0);
  // The totals, then the 2,000 booked lines.
  ASSERT_TRUE(said.starts_with(R"(e{"changed":2000,"unchanged":1000,"skipped":2,"lines":[{)"))
      << said.substr(0, 200);
  std::string after;
  {
    RawDb db(whole_dir / "inventory.db");
    after = state_of(db);
  }
  ASSERT_NE(after, before);

  int nothing = 0;
  int all = 0;
  int killed_before_answer = 0;
  for (int round = 0; round < kRounds; ++round) {
    const auto data_dir = round_dir(round);
    Child child = start_apply(data_dir);
    ASSERT_GT(child.pid, 0) << std::strerror(errno);
    ASSERT_TRUE(wait_for_start(child.from_child, said)) << said << read_to_end(child.from_child);
    std::this_thread::sleep_for(apply_time * round * 6 / 5 / kRounds);
    ::kill(child.pid, SIGKILL);
    ::waitpid(child.pid, &status, 0);
    said = read_to_end(child.from_child);
    ::close(child.from_child);
    if (said.empty()) ++killed_before_answer;

    // Opening the file rolls back whatever the killed process left half done.
    RawDb db(data_dir / "inventory.db");
    EXPECT_EQ(db.text("PRAGMA integrity_check"), "ok") << "round " << round;
    const std::string state = state_of(db);
    if (state == before) {
      ++nothing;
    } else if (state == after) {
      ++all;
    } else {
      ADD_FAILURE() << "round " << round << " left a partial apply:\n" << state.substr(0, 2000);
    }
  }
  std::cout << "kill during apply: " << nothing << " rounds left nothing booked, " << all
            << " everything; " << killed_before_answer << " killed before the apply answered\n";
  EXPECT_EQ(nothing + all, kRounds);
  EXPECT_GT(killed_before_answer, 0) << "no kill landed inside an apply";
}

}  // namespace
}  // namespace corvantis::testing
