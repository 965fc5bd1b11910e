#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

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

}  // namespace corvantis::testing
