#include "support/command_child.hpp"

#include <unistd.h>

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
  if (::read(fd, &first, 1) != 1) return false;
  said = first;
  return first == 'b';
}

}  // namespace corvantis::testing
