#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "import/csv_reader.hpp"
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
  std::string header;          // as the file wrote it, trimmed
  std::optional<Field> field;  // no value: the column is ignored
  // A field the column was recognised as that another column fills (a
  // second quantity column, one per location), for the user to pick.
  std::optional<Field> also;
  // How the column's numbers are written: decimal comma (and thousands
  // points) or decimal point (and thousands commas).
  bool decimal_comma = false;
  // The column gives each row's item a barcode of one piece (an item's
  // codes are no field of its own): a maker's EAN, UPC or GTIN.
  bool barcode = false;
  // The column was recognised as a barcode while another column gives it,
  // or it gives the SKU as the file's only code: for the user to pick.
  bool also_barcode = false;
};

// The key and label of the barcode a column can give, beside the fields'.
inline constexpr std::string_view kBarcodeKey = "barcode";
inline constexpr std::string_view kBarcodeLabel = "Barcode";

// A header cell as names are compared: accents and case folded, runs of
// spaces, underscores and hyphens as one space, surrounding punctuation gone.
std::string header_key(std::string_view cell);

// Recognises what each column of the table is: the names every field goes
// by in English, German, French, Spanish, Italian, Dutch and Portuguese, the
// product exports of the common web shops and tills, and per-location
// columns ("In stock [Corner Shop]", "Current Quantity High Street",
// "inventory_Main"). Where several columns could fill a field, the better
// name wins (a title over a description, a regular price over a sale or
// compare-at price), then the first in the file; the others are noted in
// `also`. A barcode's column (EAN, UPC, GTIN, Barcode, …) gives the items'
// barcodes when another column gives the SKU; the file's only code it gives
// the SKU, as the shop's code to find the item by. A column whose header asks a question ("In
// stock?") is a yes or no and never a number; a description column holding HTML is never the name.
// Then decides each number column's decimal mark (decide_decimals).
std::vector<Column> recognise_columns(const csv::Table& table);

// Fails with "The file has no Name column" when no column gives the name.
Result<void> check_has_name(const std::vector<Column>& columns);

// The columns the user chose: one field key or null per column of the file.
// "barcode" chooses the column of the items' barcodes. Fails for a key that
// is no field, a field chosen twice or a list of another length than the
// header.
Result<std::vector<Column>> chosen_columns(const csv::Table& table,
                                           const std::vector<std::optional<std::string>>& keys);

// Decides for each number column whether it writes decimal commas, from all
// its cells: a cell with both marks (the last is the decimal), one mark
// twice (a thousands mark) or a mark not followed by exactly three digits (a
// decimal) settles it, the first such cell winning. A column left undecided
// ("1,200") follows the delimiter: semicolon files write decimal commas.
void decide_decimals(std::vector<Column>& columns, const csv::Table& table);

// Reads a number cell: digits with an optional fraction after the decimal
// mark and optional thousands marks between groups of three digits (the
// other mark, a space or an apostrophe), optionally signed, with a currency
// symbol of the page's table or an ISO code (three capitals) before or after
// it, with or without a space; surrounding white space ignored. No value for
// a blank cell; an error naming the column and the cell for anything else
// or a number out of range.
Result<std::optional<double>> read_number(std::string_view cell, std::string_view column,
                                          bool decimal_comma);

// The columns that tie a product's variant rows together: its handle
// ("Handle", "URL handle") and a variant's own name ("Variation Name",
// "Option1 Value"), among the columns that fill no field.
struct VariantColumns {
  std::optional<std::size_t> handle;
  std::optional<std::size_t> variant;
};
VariantColumns find_variant_columns(const std::vector<Column>& columns);

// Whether a variant's name is the one a product without variants has
// ("Default Title", "Regular"): such an item keeps the product's name.
bool is_default_variant(std::string_view name);

// A category path ("Home > Candles") as its last part; other text as is.
std::string_view last_category(std::string_view cell);

// Whether a SKU or barcode cell is a number a spreadsheet wrote in exponent form
// ("6.93217E+12"), its digits lost.
bool looks_rounded(std::string_view sku);

}  // namespace corvantis::import
