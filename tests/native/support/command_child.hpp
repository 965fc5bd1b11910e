#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "support/raw_db.hpp"

namespace corvantis::testing {

// A child process that opens the store in data_dir the program's way and
// runs one command, for tests that kill it at any moment. It writes 'b' to
// the pipe just before the command and 'e' with the answer after it (or 'x'
// with the error when the store does not open).
struct CommandChild {
  pid_t pid = -1;
  int from_child = -1;
};

CommandChild start_command(const std::filesystem::path& data_dir, std::string_view command,
                           std::string_view args);

// Everything the child writes until it is gone.
std::string read_to_end(int fd);

// Reads the child's first letter into said: true when it is about to run
// the command.
bool wait_for_start(int fd, std::string& said);

// What became of a command killed (SIGKILL) in child processes at points
// spread over the time it takes.
struct KillRounds {
  std::string error;         // set when a child could not be started or run
  std::string whole_answer;  // the answer of the run left to finish
  std::string before;        // state_of the store before the command
  std::string after;         // and after a run left to finish
  int nothing = 0;           // rounds that left the store as before
  int all = 0;               // rounds that left it as after
  int killed_before_answer = 0;
  std::vector<std::string> partial;  // "round N: STATE" for any other state
  std::vector<std::string> unsound;  // "round N: RESULT" of a failed integrity check
};

using StateOf = std::function<std::string(RawDb&)>;

// Runs command with args once to its end on a copy of template_db, which
// shows what "all" looks like and how long it takes; then, on a fresh copy
// for each of `rounds` rounds, kills it at a point from just after it begins
// to a little past that time, and opens what the killed process left
// (SQLite rolls back whatever it left half done). The copies live in
// work_dir.
KillRounds kill_during(const std::filesystem::path& work_dir,
                       const std::filesystem::path& template_db, std::string_view command,
                       std::string_view args, int rounds, const StateOf& state_of);

}  // namespace corvantis::testing
