#pragma once

#include "base/result.hpp"
#include "store/sql.hpp"

// The stock count's draft lives in the store beside the stock it counts, so
// that closing the program or a crash loses no count. Its commands are
// declared with the others in commands.hpp.
namespace corvantis::count {

// Creates the draft's tables when they are missing; run at every start, so
// a store made before counts existed opens unchanged and gains them.
Result<void> create_draft_tables(sql::Connection& db);

}  // namespace corvantis::count
