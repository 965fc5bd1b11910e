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
// page no longer waits for.
//
// The early answer is handed out once, to the first list_items call, and only
// while it is still the store's list: every call before that one must be one
// that only reads. Any other call may change the store, so it gives the early
// answer up before it runs.
class EarlyList {
 public:
  EarlyList() = default;
  EarlyList(const EarlyList&) = delete;
  EarlyList& operator=(const EarlyList&) = delete;
  // Waits for a read still running, which holds a reference to its store.
  ~EarlyList() = default;

  // Starts reading store's list. The read goes through invoke, under the
  // store's lock, exactly as a list_items call would.
  void start(Store& store);

  // Call this with every call, before it runs. For the first list_items call
  // that follows only reads, the early answer, waiting for it if it is still
  // being read; nothing otherwise.
  std::optional<Reply> answer_for(std::string_view command);

 private:
  std::future<Reply> m_answer;
};

}  // namespace corvantis
