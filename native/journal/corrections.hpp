#pragma once

#include <cstdint>
#include <vector>

#include "base/result.hpp"
#include "store/sql.hpp"

namespace corvantis::journal {

// Books the opposite of movement id, leaving the unit cost as it is: the new
// movement's id.
Result<std::int64_t> reverse(sql::Connection& db, std::int64_t id);

// Puts every item the movements touched back as it was before the first of
// them, quantity and unit cost, booking the opposite of each: the number of
// movements booked. Nothing changes unless every item is exactly as the last
// of its movements left it.
Result<std::int64_t> undo(sql::Connection& db, const std::vector<std::int64_t>& ids);

}  // namespace corvantis::journal
