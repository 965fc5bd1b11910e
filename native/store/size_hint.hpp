#pragma once

#include <cstddef>

#include "store/sql.hpp"

namespace corvantis {

// Large answers (the item list, the export) are given their room once rather
// than grown and copied step by step; these say how much room.

// How many items there are, or 0 when the count cannot be had: only a hint.
std::size_t item_count_hint(sql::Connection& db);

// Rows written before the size of the whole is judged from them.
inline constexpr std::size_t kSizingRows = 64;

// Room for `rows` rows at the size of the first few (written bytes over
// `sampled` rows), with an eighth more for rows longer than those.
inline std::size_t estimated_size(std::size_t written, std::size_t sampled, std::size_t rows) {
  return written / sampled * rows / 8 * 9 + 4096;
}

}  // namespace corvantis
