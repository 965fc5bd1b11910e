#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.hpp"

namespace corvantis::testing {

// How a run of the built corvantis-invoke ended and what it wrote.
struct ToolRun {
  int exit_status = -1;  // -1 when a signal ended it
  int signal = 0;
  std::vector<std::string> lines;  // standard output, one entry per line
  std::string errors;              // standard error
};

struct ToolOptions {
  std::vector<std::string> extra_args;
  // RLIMIT_AS for the tool, to make it run out of memory for real.
  std::optional<rlim_t> address_space;
  // A program that runs the tool, with its arguments before the tool's
  // (faketime and the moment it fakes, say).
  std::vector<std::string> wrapper;
  // NAME=VALUE settings added to the tool's environment.
  std::vector<std::string> environment;
};

// The real command tool as a child process: its standard input is written
// by `feed` from a thread of its own (so inputs of any size stream), and its
// output goes to files, so that several tools can run side by side without
// anyone reading them meanwhile.
class InvokeTool {
 public:
  using Feed = std::function<void(int fd)>;

  InvokeTool(const std::filesystem::path& data_dir, Feed feed, ToolOptions options = {});
  InvokeTool(const InvokeTool&) = delete;
  InvokeTool& operator=(const InvokeTool&) = delete;
  ~InvokeTool();

  // Waits for the input to be written and the tool to end.
  ToolRun finish();

 private:
  TempDir m_output;
  pid_t m_pid = -1;
  std::thread m_feeder;
};

// Writes all of text to fd (a feed's helper).
void write_all(int fd, std::string_view text);

// Runs the tool on text as its whole input.
ToolRun run_invoke_tool(const std::filesystem::path& data_dir, std::string input,
                        ToolOptions options = {});

}  // namespace corvantis::testing
