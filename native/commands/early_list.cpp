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
  std::promise<Reply> first;
  std::promise<Reply> whole;
  m_first = first.get_future();
  m_answer = whole.get_future();
  m_reader = std::async(std::launch::async,
                        [&store, first = std::move(first), whole = std::move(whole)]() mutable {
                          NoDesktop desktop;
                          first.set_value(invoke(store, desktop, "list_first_items", ""));
                          whole.set_value(invoke(store, desktop, "list_items", ""));
                        });
}

std::optional<Reply> EarlyList::answer_for(std::string_view command) {
  // Neither command takes arguments, so whatever argument text came with
  // the call asks for the same rows. get() leaves a future empty.
  if (command == "list_first_items") {
    if (m_first.valid()) return m_first.get();
    return std::nullopt;
  }
  if (!m_answer.valid()) return std::nullopt;
  if (command == "list_items") {
    m_first = {};  // the whole list is newer than any first rows still unasked
    return m_answer.get();
  }
  if (!only_reads(command)) {
    m_first = {};
    m_answer = {};
    // The store is written only once the reads are done with it.
    if (m_reader.valid()) m_reader.wait();
  }
  return std::nullopt;
}

}  // namespace corvantis
