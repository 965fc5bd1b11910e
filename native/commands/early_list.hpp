#pragma once

#include <future>
#include <optional>
#include <string_view>

#include "commands/invoke.hpp"
#include "store/store.hpp"

namespace corvantis {

// The list of items the page asks for first, read on a thread of its own as
// soon as the store is open, while the window and its web process are still
// starting: at 100,000 items that read is a few hundred milliseconds the
// page no longer waits for. The list's first rows (list_first_items) are
// read before it, so the page can draw its first screen without waiting
// for the whole list behind them.
//
// Each early answer is handed out once, to the first call of its command,
// and only while it is still the store's: every call before that one must
// be one that only reads. Any other call may change the store, so it gives
// the early answers up before it runs.
class EarlyList {
 public:
  EarlyList() = default;
  EarlyList(const EarlyList&) = delete;
  EarlyList& operator=(const EarlyList&) = delete;
  // Waits for a read still running, which holds a reference to its store.
  ~EarlyList() = default;

  // Starts reading store's first rows, then its list. The reads go through
  // invoke, under the store's lock, exactly as the calls would.
  void start(Store& store);

  // Call this with every call, before it runs. For the first list_items or
  // list_first_items call that follows only reads, its early answer,
  // waiting for it if it is still being read; nothing otherwise.
  std::optional<Reply> answer_for(std::string_view command);

 private:
  std::future<Reply> m_first;
  std::future<Reply> m_answer;
  // The reading thread; declared last, so it is waited for first.
  std::future<void> m_reader;
};

}  // namespace corvantis
