#pragma once

#include <array>
#include <cstddef>
#include <string_view>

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
};

inline constexpr std::array<ItemFieldInfo, 9> kItemFields = {{
    {ItemField::name, "name", FieldKind::text, "Name", "Name"},
    {ItemField::sku, "sku", FieldKind::text, "SKU", "SKU"},
    {ItemField::category, "category", FieldKind::text, "Category", "Category"},
    {ItemField::quantity, "quantity", FieldKind::number, "Quantity", "Quantity"},
    {ItemField::unit_cost, "unit_cost", FieldKind::number, "Unit Cost", "Unit cost"},
    {ItemField::unit_price, "unit_price", FieldKind::number, "Unit Price", "Sell price"},
    {ItemField::low_stock, "low_stock", FieldKind::number, "Low Stock At", "Low-stock alert at"},
    {ItemField::supplier, "supplier", FieldKind::text, "Supplier", "Supplier"},
    {ItemField::notes, "notes", FieldKind::text, "Notes", "Notes"},
}};

constexpr const ItemFieldInfo& field_info(ItemField field) {
  return kItemFields[static_cast<std::size_t>(field)];
}

}  // namespace corvantis
