#include "orders/item_purchasing.hpp"

#include <algorithm>
#include <cmath>

#include "store/row_reader.hpp"
#include "store/value_rules.hpp"

namespace corvantis::orders {

Result<void> check_purchasing(const ItemInput& item) {
  if (item.order_pack && (!schema::kOrderPack.allows(*item.order_pack) ||
                          std::floor(*item.order_pack) != *item.order_pack)) {
    return fail(schema::kOrderPack.refusal);
  }
  if (item.min_order && !schema::kMinOrder.allows(*item.min_order)) {
    return fail(schema::kMinOrder.refusal);
  }
  return {};
}

Result<void> save_purchasing(sql::Connection& db, std::int64_t item_id, const ItemInput& item) {
  if (!item.order_pack && !item.min_order) return {};
  auto statement = db.prepare(
      "INSERT INTO item_purchasing (item_id, order_pack, min_order) "
      "VALUES (?1, coalesce(?2, 1), coalesce(?3, 0)) "
      "ON CONFLICT (item_id) DO UPDATE SET order_pack = coalesce(?2, order_pack), "
      "min_order = coalesce(?3, min_order)");
  if (!statement) return fail(statement.error());
  statement->bind(1, item_id);
  if (item.order_pack) statement->bind(2, static_cast<std::int64_t>(*item.order_pack));
  if (item.min_order) statement->bind(3, *item.min_order);
  return statement->run();
}

Result<void> write_purchasing(JsonWriter& out, sql::Connection& db, std::int64_t item_id) {
  auto statement =
      db.prepare("SELECT order_pack, min_order FROM item_purchasing WHERE item_id = ?1");
  if (!statement) return fail(statement.error());
  statement->bind(1, item_id);
  auto row = statement->step();
  if (!row) return fail(row.error());
  std::int64_t pack = 1;
  double minimum = 0;
  if (*row) {
    RowReader reader(*statement);
    pack = reader.integer(0);
    minimum = reader.number(1);
    if (!reader.ok()) return fail(reader.error());
  }
  out.key("order_pack").value(pack).key("min_order").value(minimum);
  return {};
}

double round_to_packs(double need, double order_pack, double min_order) {
  const double pack = order_pack >= 1 ? order_pack : 1;
  const double wanted = std::max(need, min_order);
  return std::ceil(wanted / pack - 1e-9) * pack;
}

}  // namespace corvantis::orders
