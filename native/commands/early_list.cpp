#include "commands/early_list.hpp"

#include <utility>

#include "base/desktop.hpp"

namespace corvantis {

namespace {

// list_items asks nothing of the desktop; the early read runs with one that
// refuses everything rather than touching the window's from another thread.
class NoDesktop final : public Desktop {
 public:
  std::optional<std::string> choose_save_path(const FileType&, const std::string&) override {
    return std::nullopt;
  }
  std::optional<std::string> choose_open_path(const FileType&) override { return std::nullopt; }
  Result<void> open_url(const std::string&) override { return fail("no desktop"); }
  Result<PrintOutcome> print(const Document&) override { return fail("no desktop"); }
};

}  // namespace

void EarlyList::start(Store& store) {
  m_answer = std::async(std::launch::async, [&store] {
    NoDesktop desktop;
    return invoke(store, desktop, "list_items", "");
  });
}

std::optional<Reply> EarlyList::answer_for(std::string_view command) {
  if (!m_answer.valid()) return std::nullopt;
  // list_items takes no arguments, so whatever argument text came with the
  // call asks for the same list.
  if (command == "list_items") return m_answer.get();  // get() leaves it empty
  if (!only_reads(command)) m_answer = {};             // waits for a read still running
  return std::nullopt;
}

}  // namespace corvantis
