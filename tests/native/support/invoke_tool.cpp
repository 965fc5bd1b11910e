/*
 * Runs the built tool with its input coming from a pipe that a feeder thread fills, and its output
 * going to two files in a temporary directory owned by the object. finish joins the feeder, then
 * reaps the process, and only then reads the files, so they are complete. It can be called once;
 * the destructor does the joining and reaping when it was not called.
 */
#include "support/invoke_tool.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <utility>

#ifndef CORVANTIS_INVOKE_TOOL
#error "CORVANTIS_INVOKE_TOOL names the built corvantis-invoke"
#endif

namespace corvantis::testing {

// A pipe may accept only part of the text, so the loop drops what was written and goes on with the
// rest.
void write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return;  // the tool has gone; what it answered tells the test why
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

InvokeTool::InvokeTool(const std::filesystem::path& data_dir, Feed feed, ToolOptions options) {
  // A tool that ends before reading all of its input must not take the test
  // with it.
  std::signal(SIGPIPE, SIG_IGN);
  int input[2];
  // Close-on-exec keeps a tool started later from inheriting this write end, which would hold back
  // the end of input here. dup2 in the child clears the flag on its copy.
  if (::pipe2(input, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  const std::string out = (m_output / "stdout").string();
  const std::string err = (m_output / "stderr").string();
  std::vector<std::string> args = options.wrapper;
  args.insert(args.end(), {CORVANTIS_INVOKE_TOOL, data_dir.string()});
  args.insert(args.end(), options.extra_args.begin(), options.extra_args.end());
  // These pointers lead into the strings of args, which must not change until execv has run.
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  m_pid = ::fork();
  if (m_pid < 0) throw std::runtime_error("fork");
  if (m_pid == 0) {
    const int out_fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err_fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out_fd < 0 || err_fd < 0 || ::dup2(input[0], 0) < 0 || ::dup2(out_fd, 1) < 0 ||
        ::dup2(err_fd, 2) < 0) {
      ::_exit(127);
    }
    // An ignored signal stays ignored across exec, so the default is put back for the tool.
    std::signal(SIGPIPE, SIG_DFL);
    if (options.address_space) {
      const rlimit limit{*options.address_space, *options.address_space};
      if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(127);
    }
    for (std::string& setting : options.environment) ::putenv(setting.data());
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(input[0]);
  const int write_end = input[1];
  // The thread owns the write end; closing it is what gives the tool its end of input.
  m_feeder = std::thread([write_end, feed = std::move(feed)] {
    feed(write_end);
    ::close(write_end);
  });
}

InvokeTool::~InvokeTool() {
  if (m_feeder.joinable()) m_feeder.join();
  if (m_pid > 0) ::waitpid(m_pid, nullptr, 0);
}

ToolRun InvokeTool::finish() {
  ToolRun run;
  // The exchange below leaves -1 in m_pid, so the destructor does not wait for the process again.
  m_feeder.join();
  int status = 0;
  ::waitpid(std::exchange(m_pid, -1), &status, 0);
  if (WIFEXITED(status)) run.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
  std::istringstream out(read_file(m_output / "stdout"));
  for (std::string line; std::getline(out, line);) run.lines.push_back(line);
  run.errors = read_file(m_output / "stderr");
  return run;
}

ToolRun run_invoke_tool(const std::filesystem::path& data_dir, std::string input,
                        ToolOptions options) {
  InvokeTool tool(
      data_dir, [text = std::move(input)](int fd) { write_all(fd, text); }, std::move(options));
  return tool.finish();
}

}  // namespace corvantis::testing
