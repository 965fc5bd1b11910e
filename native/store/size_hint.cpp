#include "store/size_hint.hpp"

namespace corvantis {

std::size_t item_count_hint(sql::Connection& db) {
  auto statement = db.prepare("SELECT count(*) FROM inventory");
  if (!statement) return 0;
  auto has_row = statement->step();
  if (!has_row || !*has_row) return 0;
  auto count = statement->integer(0);
  return count && *count > 0 ? static_cast<std::size_t>(*count) : 0;
}

}  // namespace corvantis
