#pragma once

#include <span>

#include "store/value_rules.hpp"

// The tables a store holds, with each column and the kind of value it holds:
// the one list a restore copies by. A restore reads these tables' columns
// from a backup and nothing else of it; a table added with a later
// capability is one more entry here (its CREATE statement beside the others
// in schema.hpp, run by prepare_tables), and a backup made before it existed
// restores with it empty. A test checks this list against the tables
// prepare_tables makes.
namespace corvantis::schema {

enum class ColumnKind {
  key,      // INTEGER PRIMARY KEY: a whole number, never NULL
  integer,  // a whole number or NULL
  number,   // a finite number or NULL
  text,     // text or NULL
};

struct KnownColumn {
  const char* name;
  ColumnKind kind;
  // A column added to its table later: a backup made before it restores
  // with the column NULL.
  bool added_later = false;
  // What the commands keep the column's values to beyond their kind
  // (value_rules.hpp); a restore holds a backup to it too.
  const ValueRule* rule = nullptr;
};

// A rule over several columns of a row (value_rules.hpp); a row that
// breaks it is refused naming column.
struct KnownRowRule {
  const RowRule* rule;
  SheetAxisColumns columns;
  const char* column;
};

struct KnownTable {
  const char* name;
  std::span<const KnownColumn> columns;
  // Every store has had the table from the start, so a backup without it is
  // not one of ours; a table added later is simply empty in older backups.
  bool in_every_backup;
  std::span<const KnownRowRule> row_rules = {};
};

inline constexpr KnownColumn kInventoryColumns[] = {
    {"id", ColumnKind::key},
    {"name", ColumnKind::text},
    {"sku", ColumnKind::text},
    {"category", ColumnKind::text},
    {"quantity", ColumnKind::number},
    {"unit_cost", ColumnKind::number},
    {"unit_price", ColumnKind::number},
    {"low_stock", ColumnKind::number},
    {"supplier", ColumnKind::text},
    {"notes", ColumnKind::text},
    {"created_at", ColumnKind::text},
    {"updated_at", ColumnKind::text},
};

inline constexpr KnownColumn kStockLogColumns[] = {
    {"id", ColumnKind::key},      {"item_id", ColumnKind::integer}, {"change", ColumnKind::number},
    {"reason", ColumnKind::text}, {"created_at", ColumnKind::text},
};

inline constexpr KnownColumn kBusinessColumns[] = {
    {"id", ColumnKind::key},        {"name", ColumnKind::text},    {"email", ColumnKind::text},
    {"phone", ColumnKind::text},    {"address", ColumnKind::text}, {"logo", ColumnKind::text},
    {"currency", ColumnKind::text},
};

inline constexpr KnownColumn kCountDraftColumns[] = {
    {"id", ColumnKind::key},
    {"started", ColumnKind::text},
};

inline constexpr KnownColumn kCountDraftLineColumns[] = {
    {"seq", ColumnKind::key},
    {"item_id", ColumnKind::integer},
    {"counted", ColumnKind::number, false, &kCountedQuantity},
    {"on_hand_at_count", ColumnKind::number, true},
};

// The fields the user chose for an import file's columns, by its header row.
inline constexpr KnownColumn kImportMappingColumns[] = {
    {"header", ColumnKind::text},
    {"columns", ColumnKind::text},
    {"quantities", ColumnKind::text, true},
};

// The corrections' records: each movement's item state before and after it,
// and which movement a reversal or an undo reverses.
inline constexpr KnownColumn kMovementStateColumns[] = {
    {"movement_id", ColumnKind::key},    {"quantity_before", ColumnKind::number},
    {"cost_before", ColumnKind::number}, {"quantity_after", ColumnKind::number},
    {"cost_after", ColumnKind::number},
};

inline constexpr KnownColumn kMovementLinkColumns[] = {
    {"movement_id", ColumnKind::key},
    {"reverses", ColumnKind::integer},
    {"kind", ColumnKind::text, false, &kCorrectionKind},
};

// The label sheets the user defined, and each sheet's calibration offset.
inline constexpr KnownColumn kLabelSheetColumns[] = {
    {"id", ColumnKind::key},
    {"name", ColumnKind::text},
    {"page_width", ColumnKind::number, false, &kLabelPageSide},
    {"page_height", ColumnKind::number, false, &kLabelPageSide},
    {"label_width", ColumnKind::number, false, &kLabelSide},
    {"label_height", ColumnKind::number, false, &kLabelSide},
    {"columns", ColumnKind::integer, false, &kLabelGrid},
    {"rows", ColumnKind::integer, false, &kLabelGrid},
    {"left_offset", ColumnKind::number, false, &kLabelFirstOffset},
    {"top_offset", ColumnKind::number, false, &kLabelFirstOffset},
    {"pitch_x", ColumnKind::number},
    {"pitch_y", ColumnKind::number},
};

inline constexpr KnownRowRule kLabelSheetRowRules[] = {
    {&kLabelPitch, kSheetAcross, "pitch_x"},
    {&kLabelPitch, kSheetDown, "pitch_y"},
    {&kLabelsFit, kSheetAcross, "page_width"},
    {&kLabelsFit, kSheetDown, "page_height"},
};

inline constexpr KnownColumn kLabelCalibrationColumns[] = {
    {"sheet", ColumnKind::text},
    {"offset_x", ColumnKind::number, false, &kCalibrationOffset},
    {"offset_y", ColumnKind::number, false, &kCalibrationOffset},
};

// Purchase orders, their lines and the receipts booked against them.
inline constexpr KnownColumn kPurchaseOrderColumns[] = {
    {"id", ColumnKind::key},          {"supplier", ColumnKind::text},
    {"note", ColumnKind::text},       {"state", ColumnKind::text, false, &kOrderState},
    {"created_at", ColumnKind::text}, {"sent_at", ColumnKind::text},
};

inline constexpr KnownColumn kPurchaseOrderLineColumns[] = {
    {"id", ColumnKind::key},
    {"order_id", ColumnKind::integer},
    {"item_id", ColumnKind::integer},
    {"name", ColumnKind::text},
    {"sku", ColumnKind::text},
    {"quantity", ColumnKind::number, false, &kOrderAmount},
    {"unit_cost", ColumnKind::number, false, &kOrderAmount},
};

inline constexpr KnownColumn kPurchaseOrderReceiptColumns[] = {
    {"movement_id", ColumnKind::key},
    {"order_id", ColumnKind::integer},
    {"item_id", ColumnKind::integer},
    {"quantity", ColumnKind::number, false, &kReceivedQuantity},
};

// The codes on the goods besides each item's SKU.
inline constexpr KnownColumn kItemBarcodeColumns[] = {
    {"code", ColumnKind::text},
    {"item_id", ColumnKind::integer},
    {"pack", ColumnKind::integer, false, &kBarcodePack},
    {"position", ColumnKind::integer},
};

inline constexpr KnownColumn kItemPurchasingColumns[] = {
    {"item_id", ColumnKind::key},
    {"order_pack", ColumnKind::integer, false, &kOrderPack},
    {"min_order", ColumnKind::number, false, &kMinOrder},
};

// The unit cost a receipt was booked at, when its delivery gave one.
inline constexpr KnownColumn kPurchaseOrderReceiptCostColumns[] = {
    {"movement_id", ColumnKind::key},
    {"unit_cost", ColumnKind::number, false, &kOrderAmount},
};

// The interface language the user chose.
inline constexpr KnownColumn kInterfaceLanguageColumns[] = {
    {"id", ColumnKind::key},
    {"language", ColumnKind::text},
};

// What each movement moved at, and since when that has been recorded.
inline constexpr KnownColumn kMovementMoneyColumns[] = {
    {"movement_id", ColumnKind::key},
    {"unit_cost", ColumnKind::number},
    {"price", ColumnKind::number, false, &kSalePrice},
};

inline constexpr KnownColumn kMoneyRecordedColumns[] = {
    {"id", ColumnKind::key},
    {"since", ColumnKind::text},
};

inline constexpr KnownTable kKnownTables[] = {
    {"inventory", kInventoryColumns, true},
    {"stock_log", kStockLogColumns, true},
    {"business", kBusinessColumns, true},
    {"count_draft", kCountDraftColumns, false},
    {"count_draft_line", kCountDraftLineColumns, false},
    {"import_mapping", kImportMappingColumns, false},
    {"movement_state", kMovementStateColumns, false},
    {"movement_link", kMovementLinkColumns, false},
    {"label_sheet", kLabelSheetColumns, false, kLabelSheetRowRules},
    {"label_calibration", kLabelCalibrationColumns, false},
    {"purchase_order", kPurchaseOrderColumns, false},
    {"purchase_order_line", kPurchaseOrderLineColumns, false},
    {"purchase_order_receipt", kPurchaseOrderReceiptColumns, false},
    {"item_barcode", kItemBarcodeColumns, false},
    {"item_purchasing", kItemPurchasingColumns, false},
    {"purchase_order_receipt_cost", kPurchaseOrderReceiptCostColumns, false},
    {"interface_language", kInterfaceLanguageColumns, false},
    {"movement_money", kMovementMoneyColumns, false},
    {"money_recorded", kMoneyRecordedColumns, false},
};

// Tables the store keeps from others by triggers (schema.hpp): a restore
// copies none of them, as the rows it copies fill them again.
inline constexpr const char* kDerivedTables[] = {"movement_total"};

}  // namespace corvantis::schema
