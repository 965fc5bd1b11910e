#pragma once

#include "store/records.hpp"
#include "store/sql.hpp"

namespace corvantis {

// The statements that write an item, shared by save_item and the import so
// that an imported item is stored exactly as a saved one. Their columns are
// the field table's (store/item_fields.hpp) in its order; a test holds the
// texts to the table.
inline constexpr const char* kItemColumns =
    "id,name,sku,category,quantity,unit_cost,unit_price,low_stock,supplier,notes";

inline constexpr const char* kInsertItem =
    "INSERT INTO inventory (name,sku,category,quantity,unit_cost,unit_price,low_stock,supplier,"
    "notes)\n"
    "      VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9)";

inline constexpr const char* kUpdateItem =
    "UPDATE inventory SET name=?1,sku=?2,category=?3,quantity=?4,unit_cost=?5,unit_price=?6,\n"
    "      low_stock=?7,supplier=?8,notes=?9,updated_at=datetime('now') WHERE id=?10";

// Binds the item's fields as ?1… in the field table's order.
void bind_item_fields(sql::Statement& statement, const ItemInput& item);

}  // namespace corvantis
