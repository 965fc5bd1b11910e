#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "store/sql.hpp"

namespace corvantis::journal {

// Which movements the journal shows: every field is optional. from and to
// are days, YYYY-MM-DD in the store's UTC text, both ends included, or
// times, YYYY-MM-DD HH:MM:SS in UTC, to the second (so the page asks for
// its user's local days by their UTC bounds); text is looked for
// in the item's name, its SKU and the reason; direction is "in", "out" or
// "all".
// How many reason_words a filter may carry.
inline constexpr std::size_t kMostReasonWords = 20;

struct MovementFilter {
  std::optional<std::int64_t> item;
  std::string from;
  std::string to;
  std::string text;
  // Other texts a movement's reason may hold instead of `text`: the
  // program's own reasons as stored, when the text was typed in the words
  // of another language. Only looked for beside a text.
  std::vector<std::string> reason_words;
  std::string direction;
};

// Refuses a date that is neither a day of the calendar (YYYY-MM-DD) nor a time
// (YYYY-MM-DD HH:MM:SS), and a direction other than the three.
Result<void> check_filter(const MovementFilter& filter);

// The page of movements (newest first) with the filtered count and totals,
// as JSON.
Result<std::string> movements_json(sql::Connection& db, const MovementFilter& filter,
                                   std::int64_t offset, std::int64_t limit);

// Every filtered movement as CSV text, newest first: Date,Item,SKU,Change,Reason.
Result<std::string> movements_csv(sql::Connection& db, const MovementFilter& filter);

}  // namespace corvantis::journal
