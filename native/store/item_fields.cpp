/*
 * Walks kItemFields both to list the columns and to bind the values, so the nth column named
 * matches the nth value bound.
 */
#include "store/item_fields.hpp"

#include "store/item_statements.hpp"

namespace corvantis {

std::string item_field_columns() {
  std::string columns;
  for (const ItemFieldInfo& field : kItemFields) {
    if (!columns.empty()) columns += ',';
    columns += field.key;
  }
  return columns;
}

void bind_item_fields(sql::Statement& statement, const ItemInput& item) {
  // SQLite numbers parameters from 1; the nine fields take ?1 to ?9, so kUpdateItem's ?10 is left
  // to the caller.
  int index = 1;
  for (const ItemFieldInfo& field : kItemFields) {
    if (field.kind == FieldKind::text) {
      statement.bind(index++, item.*field.text);
    } else {
      statement.bind(index++, item.*field.number);
    }
  }
}

}  // namespace corvantis
