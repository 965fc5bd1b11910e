#include "commands/early_list.hpp"

#include <utility>
#include <vector>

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
  std::vector<std::promise<Reply>> promises(std::size(kReads));
  for (std::size_t i = 0; i < promises.size(); ++i) m_answers[i] = promises[i].get_future();
  m_reader = std::async(std::launch::async, [&store, promises = std::move(promises)]() mutable {
    NoDesktop desktop;
    for (std::size_t i = 0; i < promises.size(); ++i) {
      promises[i].set_value(invoke(store, desktop, kReads[i], ""));
    }
  });
}

void EarlyList::give_up() {
  for (auto& answer : m_answers) answer = {};
  // The store is written only once the reads are done with it.
  if (m_reader.valid()) m_reader.wait();
}

std::optional<Reply> EarlyList::answer_for(std::string_view command, std::string_view args) {
  // The early reads are made without arguments. Of them only interface_texts
  // takes any (a language); the others answer the same whatever argument
  // text came with the call. get() leaves a future empty.
  for (std::size_t i = 0; i < std::size(kReads); ++i) {
    if (command != kReads[i]) continue;
    if (!m_answers[i].valid()) return std::nullopt;
    if (command == "interface_texts" &&
        args.find_first_not_of(" \t\r\n{}") != std::string_view::npos) {
      return std::nullopt;
    }
    // The whole list is newer than any first rows still unasked.
    static_assert(kReads[0] == "list_first_items");
    if (command == "list_items") m_answers[0] = {};
    return m_answers[i].get();
  }
  if (!only_reads(command)) give_up();
  return std::nullopt;
}

}  // namespace corvantis
