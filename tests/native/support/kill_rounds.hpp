#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "support/raw_db.hpp"

namespace corvantis::testing {

// One command run in a child process on copies of a prepared store and
// killed with SIGKILL at points spread over the time it takes.
struct KillRounds {
  // The store every round starts from (its data directory).
  std::filesystem::path template_dir;
  // Where the rounds' copies go, one data directory each.
  std::filesystem::path work_dir;
  std::string command;
  std::string args;
  // How the answer of the command run to its end begins.
  std::string answer;
  // What the command leaves in a store, without the times it stamps.
  std::function<std::string(RawDb&)> state_of;
  int rounds = 20;
};

// Runs the command once to its end, to learn what "all" looks like and how
// long it takes, then once per round with a kill from just after it begins
// to a little past its end. Every round's store must pass its integrity
// check and be exactly as before or exactly as the whole command leaves it,
// and at least one kill must land before the command answered; anything
// else is a test failure. Prints how the rounds ended.
void kill_during(const KillRounds& setup);

}  // namespace corvantis::testing
