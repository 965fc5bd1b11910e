#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "store/records.hpp"

namespace corvantis {

// The item's fields as the user knows them, in the order the record, the
// export and the import's choices show them. Every layer that reads or
// writes an item's fields goes through this one table.
enum class ItemField {
  name,
  sku,
  category,
  quantity,
  unit_cost,
  unit_price,
  low_stock,
  supplier,
  notes
};

enum class FieldKind { text, number };

struct ItemFieldInfo {
  ItemField field;
  std::string_view key;  // the column of inventory and the JSON key
  FieldKind kind;
  std::string_view export_header;  // the export's header cell
  std::string_view label;          // what the page calls it
  std::string_view range_name;     // a number's name in "… is out of range"
  std::string ItemInput::*text;    // the record's member of a text field
  double ItemInput::*number;       // the record's member of a number field
};

inline constexpr std::array<ItemFieldInfo, 9> kItemFields = {{
    {ItemField::name, "name", FieldKind::text, "Name", "Name", "", &ItemInput::name, nullptr},
    {ItemField::sku, "sku", FieldKind::text, "SKU", "SKU", "", &ItemInput::sku, nullptr},
    {ItemField::category, "category", FieldKind::text, "Category", "Category", "",
     &ItemInput::category, nullptr},
    {ItemField::quantity, "quantity", FieldKind::number, "Quantity", "Quantity", "quantity",
     nullptr, &ItemInput::quantity},
    {ItemField::unit_cost, "unit_cost", FieldKind::number, "Unit Cost", "Unit cost", "unit cost",
     nullptr, &ItemInput::unit_cost},
    {ItemField::unit_price, "unit_price", FieldKind::number, "Unit Price", "Sell price",
     "unit price", nullptr, &ItemInput::unit_price},
    {ItemField::low_stock, "low_stock", FieldKind::number, "Low Stock At", "Low-stock alert at",
     "low stock", nullptr, &ItemInput::low_stock},
    {ItemField::supplier, "supplier", FieldKind::text, "Supplier", "Supplier", "",
     &ItemInput::supplier, nullptr},
    {ItemField::notes, "notes", FieldKind::text, "Notes", "Notes", "", &ItemInput::notes, nullptr},
}};

constexpr const ItemFieldInfo& field_info(ItemField field) {
  return kItemFields[static_cast<std::size_t>(field)];
}

// "name,sku,…,notes": the fields' columns in table order, for statements.
std::string item_field_columns();

}  // namespace corvantis
