#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "store/item_fields.hpp"

// What the columns of an imported file mean, and how its number cells read.
namespace corvantis::import {

// The item fields a column can fill: the item's own field table.
using Field = ItemField;
inline constexpr std::size_t kFieldCount = kItemFields.size();

// The record key of a field: "name", "unit_cost", …
constexpr std::string_view field_key(Field field) {
  return field_info(field).key;
}
constexpr bool is_number_field(Field field) {
  return field_info(field).kind == FieldKind::number;
}

struct Column {
  std::string header;          // as the file wrote it
  std::optional<Field> field;  // no value: the column is ignored
};

// Maps each header cell to a field, case-insensitively after trimming: the
// export's own header names (from the item field table), the record keys
// and common other names. "Item", "Product" and
// "Description" mean the name only when no column is called Name. A field
// is filled from the first column that names it; later ones are ignored.
// Fails with "The file has no Name column" when no column gives the name.
Result<std::vector<Column>> map_columns(const std::vector<std::string_view>& header);

// Reads a number cell: a plain decimal (digits with an optional fraction),
// optionally signed and with a leading currency symbol from the page's
// table, surrounding white space ignored; with decimal_comma a comma may
// stand for the point. No value for a blank cell; an error naming the
// column and the cell for anything else or a number out of range.
Result<std::optional<double>> read_number(std::string_view cell, std::string_view column,
                                          bool decimal_comma);

}  // namespace corvantis::import
