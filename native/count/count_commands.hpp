#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/result.hpp"
#include "store/store.hpp"

// The stock count. Its draft lives in the store beside the stock it counts
// (tables made with the others at start), so that closing the program or a
// crash loses no count.
namespace corvantis {

// What applying books for one line: the change and the quantity after it.
struct CountBooking {
  double change = 0;
  double quantity = 0;
};

// The count rule: a line counted at `counted` when the item had
// `on_hand_at_count` (none for lines of older drafts), applied when it has
// `on_hand`.
CountBooking book_counted_line(double counted, std::optional<double> on_hand_at_count,
                               double on_hand);

}  // namespace corvantis

namespace corvantis::commands {

Result<std::string> get_count(Store& store);
Result<std::string> set_count(Store& store, std::int64_t id, double counted);
Result<std::string> remove_count_line(Store& store, std::int64_t id);
Result<std::string> discard_count(Store& store);
Result<std::string> apply_count(Store& store, const std::string& reference);

}  // namespace corvantis::commands
