/*
 * Checks through googletest that a command killed partway leaves the store either as it was or as
 * the whole command leaves it. A reference run on a copy of the template supplies the finished
 * state and the duration; each later round gets a new copy, a child and a kill after a longer
 * delay. Parent and child keep in step through the pipe: the delay starts only once the 'b' has
 * been read. A failed ASSERT ends kill_during at once, while a failed EXPECT or a half-done state
 * is recorded and the rounds go on.
 */
#include "support/kill_rounds.hpp"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <iostream>
#include <thread>

#include "commands/invoke.hpp"
#include "store/store.hpp"
#include "support/scripted_desktop.hpp"

namespace corvantis::testing {

namespace {

using Clock = std::chrono::steady_clock;

// The defaults are what start returns when no pipe could be made, so a pid of 0 or less means
// there is no child.
struct Child {
  pid_t pid = -1;
  int from_child = -1;
};

// A child process that opens the store and runs the command. It writes 'b'
// to the pipe just before the command and 'e' with the answer after it.
Child start(const std::filesystem::path& data_dir, const KillRounds& setup) {
  int ends[2];
  if (::pipe(ends) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(ends[0]);
    const auto say = [&](const std::string& text) {
      return ::write(ends[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
    };
    // The child opens its own connection, since one opened before the fork must not be used on
    // both sides of it.
    auto store = open_store(data_dir);
    if (!store) {
      say("x" + store.error());
      ::_exit(1);
    }
    ScriptedDesktop desktop;
    if (!say("b")) ::_exit(1);
    const Reply reply = invoke(**store, desktop, setup.command, setup.args);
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

std::filesystem::path round_dir(const KillRounds& setup, int round) {
  const auto data_dir = setup.work_dir / ("round-" + std::to_string(round));
  std::filesystem::create_directories(data_dir);
  // Without an overwrite option copy_file throws on an existing target, so each round number can
  // be used once per work_dir.
  std::filesystem::copy_file(setup.template_dir / kStoreFileName, data_dir / kStoreFileName);
  return data_dir;
}

}  // namespace

void kill_during(const KillRounds& setup) {
  std::string before;
  {
    RawDb db(setup.template_dir / kStoreFileName);
    before = setup.state_of(db);
  }

  // Round -1 keeps the reference run's directory apart from the numbered rounds, which start at 0.
  const auto whole_dir = round_dir(setup, -1);
  Child whole = start(whole_dir, setup);
  ASSERT_GT(whole.pid, 0) << std::strerror(errno);
  std::string said;
  // The streamed message is evaluated only on failure, so read_to_end does not drain the pipe of a
  // child that started well.
  ASSERT_TRUE(wait_for_start(whole.from_child, said)) << said << read_to_end(whole.from_child);
  const auto started = Clock::now();
  said = read_to_end(whole.from_child);
  const auto whole_time = Clock::now() - started;
  ::close(whole.from_child);
  int status = 0;
  ::waitpid(whole.pid, &status, 0);
  // Compares only the beginning: with an answer of "ok", the text "eok 3" passes. An empty answer
  // accepts whatever follows the 'e'.
  ASSERT_TRUE(said.starts_with("e" + setup.answer)) << said.substr(0, 200);
  std::string after;
  {
    RawDb db(whole_dir / kStoreFileName);
    after = setup.state_of(db);
  }
  // If both states were equal, a round could not show whether the command had taken effect.
  ASSERT_NE(after, before);

  int nothing = 0;
  int all = 0;
  int killed_before_answer = 0;
  for (int round = 0; round < setup.rounds; ++round) {
    const auto data_dir = round_dir(setup, round);
    Child child = start(data_dir, setup);
    ASSERT_GT(child.pid, 0) << std::strerror(errno);
    ASSERT_TRUE(wait_for_start(child.from_child, said)) << said << read_to_end(child.from_child);
    // For a whole time of 50 ms and 20 rounds, round 5 is killed after 15 ms and round 19 after 57
    // ms.
    std::this_thread::sleep_for(whole_time * round * 6 / 5 / setup.rounds);
    ::kill(child.pid, SIGKILL);
    ::waitpid(child.pid, &status, 0);
    said = read_to_end(child.from_child);
    ::close(child.from_child);
    // What a process wrote stays readable after its death, so empty means that no part of the
    // answer had been written.
    if (said.empty()) ++killed_before_answer;

    // Opening the file rolls back whatever the killed process left half done.
    RawDb db(data_dir / kStoreFileName);
    EXPECT_EQ(db.text("PRAGMA integrity_check"), "ok") << "round " << round;
    const std::string state = setup.state_of(db);
    if (state == before) {
      ++nothing;
    } else if (state == after) {
      ++all;
    } else {
      ADD_FAILURE() << "round " << round << " of " << setup.command << " left a part done:\n"
                    << state.substr(0, 2000);
    }
  }
  std::cout << "kill during " << setup.command << ": " << nothing << " rounds left it undone, "
            << all << " done whole; " << killed_before_answer << " killed before it answered\n";
  EXPECT_EQ(nothing + all, setup.rounds);
  // Without this check the test would pass even if every command had finished before its kill.
  EXPECT_GT(killed_before_answer, 0) << "no kill landed inside " << setup.command;
}

}  // namespace corvantis::testing
