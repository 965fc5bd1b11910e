#pragma once

#include <cstdint>
#include <string>

#include "base/result.hpp"
#include "store/store.hpp"

// The stock count. Its draft lives in the store beside the stock it counts
// (tables made with the others at start), so that closing the program or a
// crash loses no count.
namespace corvantis::commands {

Result<std::string> get_count(Store& store);
Result<std::string> set_count(Store& store, std::int64_t id, double counted);
Result<std::string> remove_count_line(Store& store, std::int64_t id);
Result<std::string> discard_count(Store& store);
Result<std::string> apply_count(Store& store, const std::string& reference);

}  // namespace corvantis::commands
