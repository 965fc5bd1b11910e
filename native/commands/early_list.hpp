#pragma once

#include <future>
#include <iterator>
#include <optional>
#include <string_view>

#include "commands/invoke.hpp"
#include "store/store.hpp"

namespace corvantis {

// The reads the page's start waits for, made on a thread of their own as
// soon as the store is open, while the window and its web process are still
// starting: the list's first rows (list_first_items), what drawing the list
// needs (the business profile, the language and its words), then the
// whole list, which at
// 100,000 items is a few hundred milliseconds the page no longer waits for.
// The small reads come first so that the page can draw its first screen
// while the whole list is still being read; the store's lock is held by one
// read at a time, so a small read made later on the window's thread would
// wait for the whole list.
//
// Each early answer is handed out once, to the first call of its command,
// and only while it is still the store's: every call before that one must
// be one that only reads. Any other call may change the store, so it gives
// the early answers up before it runs.
class EarlyList {
 public:
  // The commands read early, in this order; none takes arguments.
  // interface_texts, asked for without a language, answers the stored
  // one's catalog.
  static constexpr std::string_view kReads[] = {"list_first_items", "get_business", "get_language",
                                                "interface_texts", "list_items"};

  EarlyList() = default;
  EarlyList(const EarlyList&) = delete;
  EarlyList& operator=(const EarlyList&) = delete;
  // Waits for a read still running, which holds a reference to its store.
  ~EarlyList() = default;

  // Starts the reads. Each goes through invoke, under the store's lock,
  // exactly as the call would.
  void start(Store& store);

  // Call this with every call, before it runs. For the first call of one of
  // kReads that follows only reads, its early answer, waiting for it if it is
  // still being read; nothing otherwise.
  // args: the call's argument text; a call of interface_texts that names a
  // language is not the early read's.
  std::optional<Reply> answer_for(std::string_view command, std::string_view args = {});

 private:
  void give_up();

  std::future<Reply> m_answers[std::size(kReads)];
  // The reading thread; declared last, so it is waited for first.
  std::future<void> m_reader;
};

}  // namespace corvantis
