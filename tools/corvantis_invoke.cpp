// corvantis-invoke DATA_DIR [--save-to PATH] [--open-from PATH] [--print-to PATH]
//
// Opens the store in DATA_DIR exactly as the program does, then answers one
// command per input line, {"command": NAME, "args": OBJECT}, with one output
// line, {"ok": RESULT} or {"error": TEXT}, through the same entry point as
// the window. For scripts, benchmarks and checks.
//
// Every line is answered and the tool goes on: a line that is not a call, a
// line too long for the memory there is, and an answer that runs out of
// memory each get an error line.
#include <sys/uio.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "base/json_writer.hpp"
#include "commands/invoke.hpp"
#include "print/pdf.hpp"
#include "store/store.hpp"

namespace {

// The save dialog answers --save-to and the open dialog --open-from; the
// print dialog writes what it prints as PDF to --print-to. Each cancels when
// its option is not given.
struct ScriptedDesktop final : public corvantis::Desktop {
  std::optional<std::string> save_to;
  std::optional<std::string> open_from;
  std::optional<std::string> print_to;

  std::optional<std::string> choose_save_path(const corvantis::FileType&,
                                              const std::string&) override {
    return save_to;
  }
  std::optional<std::string> choose_open_path(const corvantis::FileType&) override {
    return open_from;
  }
  corvantis::Result<void> open_url(const std::string&) override { return {}; }
  corvantis::Result<corvantis::PrintOutcome> print(const corvantis::Document& document) override {
    if (!print_to) return corvantis::PrintOutcome::cancelled;
    auto bytes = corvantis::render_pdf(document);
    if (!bytes) return corvantis::fail(bytes.error());
    std::ofstream out(*print_to, std::ios::binary);
    out << *bytes;
    out.close();
    if (!out) return corvantis::fail("cannot write " + *print_to);
    return corvantis::PrintOutcome::printed;
  }
};

// Standard input one line at a time, through a buffer of its own: a line
// that does not fit in memory is read to its end and dropped, and the next
// line is read as usual (std::getline would leave the stream bad for good).
class LineReader {
 public:
  enum class Got { line, too_long, end };

  Got next(std::string& line) {
    line.clear();
    bool seen = false;
    bool dropped = false;
    for (;;) {
      if (m_pos == m_end && !fill()) {
        if (!seen) return Got::end;
        return dropped ? Got::too_long : Got::line;
      }
      seen = true;
      const char* start = m_buffer + m_pos;
      const auto* newline = static_cast<const char*>(std::memchr(start, '\n', m_end - m_pos));
      const std::size_t length =
          newline ? static_cast<std::size_t>(newline - start) : m_end - m_pos;
      if (!dropped) {
        try {
          line.append(start, length);
        } catch (const std::bad_alloc&) {
          dropped = true;
          std::string().swap(line);
        }
      }
      m_pos += length + (newline ? 1 : 0);
      if (newline) return dropped ? Got::too_long : Got::line;
    }
  }

 private:
  bool fill() {
    for (;;) {
      const ssize_t got = ::read(STDIN_FILENO, m_buffer, sizeof m_buffer);
      if (got < 0 && errno == EINTR) continue;
      m_pos = 0;
      m_end = got > 0 ? static_cast<std::size_t>(got) : 0;
      return got > 0;
    }
  }

  char m_buffer[64 * 1024];
  std::size_t m_pos = 0;
  std::size_t m_end = 0;
};

// Writes the parts one after the other as one output line, straight from
// where they lie: a large answer is never copied into a line of its own.
bool write_line(std::initializer_list<std::string_view> parts) {
  constexpr std::size_t kMaxParts = 3;
  if (parts.size() > kMaxParts) return false;
  iovec pieces[kMaxParts + 1];
  int count = 0;
  for (std::string_view part : parts) {
    pieces[count++] = {const_cast<char*>(part.data()), part.size()};
  }
  pieces[count++] = {const_cast<char*>("\n"), 1};
  iovec* next = pieces;
  while (count > 0) {
    const ssize_t written = ::writev(STDOUT_FILENO, next, count);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    auto left = static_cast<std::size_t>(written);
    while (count > 0 && left >= next->iov_len) {
      left -= next->iov_len;
      ++next;
      --count;
    }
    if (count > 0) {
      next->iov_base = static_cast<char*>(next->iov_base) + left;
      next->iov_len -= left;
    }
  }
  return true;
}

bool write_error(std::string_view text) {
  const std::string quoted = corvantis::json_string(text);
  return write_line({"{\"error\":", quoted, "}"});
}

bool answer_line(corvantis::Store& store, corvantis::Desktop& desktop, const std::string& line) {
  // The arguments are handed on as parsed, never written out again: that
  // would recurse once per level of nesting, and a line of 70,000 '['
  // overflowed the stack that way.
  const auto call = nlohmann::json::parse(line, nullptr, false);
  if (call.is_discarded() || !call.is_object()) {
    return write_error("input line is not a JSON object");
  }
  const auto command = call.find("command");
  if (command == call.end() || !command->is_string()) {
    return write_error("input line has no \"command\" text");
  }
  const auto args = call.find("args");
  const std::string& name = command->get_ref<const std::string&>();
  const corvantis::Reply reply =
      args == call.end() ? corvantis::invoke_parsed(store, desktop, name, nlohmann::json::object())
                         : corvantis::invoke_parsed(store, desktop, name, *args);
  if (reply.ok) return write_line({"{\"ok\":", reply.text, "}"});
  return write_error(reply.text);
}

}  // namespace

int main(int argc, char** argv) {
  ScriptedDesktop desktop;
  bool usage_ok = argc >= 2 && argc % 2 == 0;
  for (int i = 2; usage_ok && i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--save-to") {
      desktop.save_to = argv[i + 1];
    } else if (option == "--open-from") {
      desktop.open_from = argv[i + 1];
    } else if (option == "--print-to") {
      desktop.print_to = argv[i + 1];
    } else {
      usage_ok = false;
    }
  }
  if (!usage_ok) {
    std::cerr << "usage: corvantis-invoke DATA_DIR [--save-to PATH] [--open-from PATH] "
                 "[--print-to PATH]\n";
    return 2;
  }

  auto store = corvantis::open_store(argv[1]);
  if (!store) {
    std::cerr << "corvantis-invoke: could not open the store: " << store.error() << "\n";
    return 1;
  }
  LineReader input;
  std::string line;
  bool written = true;
  while (written) {
    const LineReader::Got got = input.next(line);
    if (got == LineReader::Got::end) break;
    if (got == LineReader::Got::too_long) {
      // Fixed text: nothing may be allocated to tell of it.
      written = write_line({R"({"error":"input line does not fit in memory"})"});
      continue;
    }
    if (line.empty()) continue;
    try {
      written = answer_line(**store, desktop, line);
    } catch (const std::bad_alloc&) {
      std::string().swap(line);
      written = write_line({R"({"error":"out of memory answering the input line"})"});
    }
  }
  return written ? 0 : 1;
}
