/*
 * Runs a command in a forked child that reports over a pipe, and kills such children at spread-out
 * moments to see which state the database is left in. kill_during first lets one child finish and
 * takes from it the final state and the duration that spaces the kills. A child's pipe is read
 * with wait_for_start first and read_to_end after, since the first letter tells whether the
 * command began. The caller of start_command gets the read end to close and the pid to reap.
 */
#include "support/command_child.hpp"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "commands/invoke.hpp"
#include "store/store.hpp"
#include "support/scripted_desktop.hpp"

namespace corvantis::testing {

CommandChild start_command(const std::filesystem::path& data_dir, std::string_view command,
                           std::string_view args) {
  int ends[2];
  if (::pipe(ends) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(ends[0]);
    const auto say = [&](const std::string& text) {
      return ::write(ends[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
    };
    // Opened after the fork, because an SQLite connection must not be carried into a child
    // process.
    auto store = open_store(data_dir);
    if (!store) {
      say("x" + store.error());
      ::_exit(1);
    }
    ScriptedDesktop desktop;
    if (!say("b")) ::_exit(1);
    const Reply reply = invoke(**store, desktop, command, args);
    say("e" + reply.text);
    ::_exit(0);
  }
  ::close(ends[1]);
  // With the parent's write end closed, the child holds the only one, so read_to_end stops once
  // the child is gone. A failed fork passes through as pid -1.
  return {pid, ends[0]};
}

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
  // Takes a single byte, so the answer or error text behind the letter stays in the pipe for
  // read_to_end.
  if (::read(fd, &first, 1) != 1) return false;
  said = first;
  return first == 'b';
}

KillRounds kill_during(const std::filesystem::path& work_dir,
                       const std::filesystem::path& template_db, std::string_view command,
                       std::string_view args, int rounds, const StateOf& state_of) {
  using Clock = std::chrono::steady_clock;
  KillRounds result;
  {
    RawDb db(template_db);
    result.before = state_of(db);
  }
  const auto copy_for = [&](int round) {
    const auto data_dir = work_dir / ("round-" + std::to_string(round));
    std::filesystem::create_directories(data_dir);
    // copy_file throws when the target exists, so work_dir must hold no rounds of an earlier call.
    std::filesystem::copy_file(template_db, data_dir / "inventory.db");
    return data_dir;
  };
  // Starts the command on a fresh copy; false (with result.error) when the
  // child never got as far as the command.
  const auto start = [&](int round, CommandChild& child) {
    child = start_command(copy_for(round), command, args);
    if (child.pid <= 0) {
      result.error = std::string("no child: ") + std::strerror(errno);
      return false;
    }
    std::string said;
    if (!wait_for_start(child.from_child, said)) {
      result.error = "the child did not start: " + said + read_to_end(child.from_child);
      return false;
    }
    return true;
  };

  CommandChild whole;
  if (!start(-1, whole)) return result;
  // Timed from the child's 'b', so that opening the store does not count.
  const auto started = Clock::now();
  const std::string said = read_to_end(whole.from_child);
  const auto command_time = Clock::now() - started;
  ::close(whole.from_child);
  int status = 0;
  ::waitpid(whole.pid, &status, 0);
  if (!said.starts_with('e')) {
    result.error = "the whole run ended without an answer: " + said;
    return result;
  }
  result.whole_answer = said.substr(1);
  {
    RawDb db(work_dir / "round--1" / "inventory.db");
    result.after = state_of(db);
  }

  for (int round = 0; round < rounds; ++round) {
    CommandChild child;
    if (!start(round, child)) return result;
    // For a command time of 100 ms and 20 rounds, round 0 sleeps 0 ms, round 10 sleeps 60 ms and
    // round 19 sleeps 114 ms. Multiplying first keeps the integer division from losing precision
    // early.
    std::this_thread::sleep_for(command_time * round * 6 / 5 / rounds);
    ::kill(child.pid, SIGKILL);
    ::waitpid(child.pid, &status, 0);
    // The 'b' is already consumed, so an empty pipe means the kill came before the answer was
    // written.
    if (read_to_end(child.from_child).empty()) ++result.killed_before_answer;
    ::close(child.from_child);

    RawDb db(work_dir / ("round-" + std::to_string(round)) / "inventory.db");
    const std::string integrity = db.text("PRAGMA integrity_check");
    if (integrity != "ok")
      result.unsound.push_back("round " + std::to_string(round) + ": " + integrity);
    const std::string state = state_of(db);
    if (state == result.before) {
      ++result.nothing;
    } else if (state == result.after) {
      ++result.all;
    } else {
      result.partial.push_back("round " + std::to_string(round) + ": " + state.substr(0, 2000));
    }
  }
  return result;
}

}  // namespace corvantis::testing
