#include "labels/label_commands.hpp"

#include <sqlite3.h>
#include <cstdio>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "base/json_writer.hpp"
#include "base/money.hpp"
#include "base/text.hpp"
#include "codes/item_codes.hpp"
#include "labels/label_document.hpp"
#include "print/pdf.hpp"
#include "store/interface_language.hpp"
#include "store/row_reader.hpp"
#include "store/value_rules.hpp"

namespace corvantis::commands {

namespace {

constexpr std::int64_t kMostLabels = 100000;

struct ItemLabel {
  std::string sku;
  std::string name;
  double price = 0;
  std::vector<BarcodeInput> codes;
};

// The code a label prints and how: the one asked for (the SKU or one of
// the item's barcodes), else the item's first barcode of one piece, the
// code on the goods a scan at the till reads, else its SKU. Empty when the
// item has neither.
struct PrintedCode {
  std::string text;
  bool barcode = false;
};

Result<PrintedCode> printed_code(const ItemLabel& item, const std::optional<std::string>& asked) {
  const std::string sku(trim_white_space(item.sku));
  if (asked) {
    const std::string code(trim_white_space(*asked));
    for (const BarcodeInput& each : item.codes) {
      if (each.code == code) return PrintedCode{code, true};
    }
    if (!code.empty() && code == sku) return PrintedCode{sku, false};
    return fail("\u201C" + code + "\u201D is not a code of " + item.name);
  }
  for (const BarcodeInput& each : item.codes) {
    if (each.pack == 1) return PrintedCode{each.code, true};
  }
  return PrintedCode{sku, false};
}

struct Prepared {
  LabelSheet sheet;
  std::map<std::int64_t, ItemLabel> items;
  std::string symbol;
  // The interface language, whose region writes the price as the screen does.
  std::string language;
};

Result<Prepared> read_request(Store& store, const LabelRequest& request) {
  return store.locked([&](sql::Connection& db) -> Result<Prepared> {
    Prepared prepared;
    auto sheet = find_label_sheet(db, request.sheet);
    if (!sheet) return fail(sheet.error());
    if (!*sheet) return fail("No such label sheet");
    prepared.sheet = std::move(**sheet);
    auto item = db.prepare("SELECT sku,name,unit_price FROM inventory WHERE id=?1");
    if (!item) return fail(item.error());
    for (const LabelLine& line : request.labels) {
      if (prepared.items.contains(line.id)) continue;
      item->reset().bind(1, line.id);
      auto found = item->step();
      if (!found) return fail(found.error());
      if (!*found) return fail("No such item");
      RowReader row(*item);
      ItemLabel label{std::string(row.text(0)), std::string(row.text(1)), row.number(2), {}};
      if (!row.ok()) return fail(row.error());
      auto codes = codes::read_codes(db, line.id);
      if (!codes) return fail(codes.error());
      label.codes = std::move(*codes);
      prepared.items.emplace(line.id, std::move(label));
    }
    auto currency = db.prepare("SELECT currency FROM business WHERE id=1");
    if (!currency) return fail(currency.error());
    auto found = currency->step();
    if (!found) return fail(found.error());
    std::string code = "USD";
    if (*found) {
      RowReader row(*currency);
      code = std::string(row.optional_text(0).value_or("USD"));
    }
    prepared.symbol = currency_symbol(code);
    auto language = interface_language(db);
    if (!language) return fail(language.error());
    prepared.language = std::move(*language);
    return prepared;
  });
}

// The labels as a document; items with neither a SKU nor a barcode get none.
Result<std::unique_ptr<LabelDocument>> label_document(Store& store, const LabelRequest& request) {
  auto prepared = read_request(store, request);
  if (!prepared) return fail(prepared.error());
  const LabelSheet& sheet = prepared->sheet;
  if (request.skip < 0 || request.skip >= sheet.labels_per_page()) {
    return fail("Skip 0 to " + std::to_string(sheet.labels_per_page() - 1) +
                " labels on this sheet");
  }
  std::vector<LabelContent> contents;
  // One label's content per item and code printed.
  std::map<std::pair<std::int64_t, std::string>, int> content_of;
  std::vector<int> order;
  std::int64_t total = 0;
  bool any_code = false;
  for (const LabelLine& line : request.labels) {
    const ItemLabel& item = prepared->items.at(line.id);
    auto printed = printed_code(item, line.code);
    if (!printed) return fail(printed.error());
    const std::string& text = printed->text;
    any_code = any_code || !text.empty();
    if (text.empty() || line.copies == 0) continue;
    total += line.copies;
    if (total > kMostLabels) {
      return fail("At most " + std::to_string(kMostLabels) + " labels can be printed at once");
    }
    auto known = content_of.find({line.id, text});
    if (known == content_of.end()) {
      const Symbology symbology = printed->barcode ? choose_code_symbology(text, request.qr)
                                                   : choose_symbology(text, request.qr);
      auto code = encode_barcode(text, symbology);
      if (!code) return fail(code.error());
      if (auto fits = fit_code(sheet, *code, text, kPdfDpi); !fits) return fail(fits.error());
      contents.push_back(LabelContent{
          text, item.name,
          request.price ? money_text(item.price, prepared->symbol, prepared->language) : "",
          std::move(*code)});
      known =
          content_of.emplace(std::pair{line.id, text}, static_cast<int>(contents.size() - 1)).first;
    }
    order.insert(order.end(), static_cast<std::size_t>(line.copies), known->second);
  }
  if (order.empty()) {
    return fail(any_code ? "No labels to print: every number of copies is 0"
                         : "None of these items has a SKU to print");
  }
  return std::make_unique<LabelDocument>(sheet, std::move(contents), std::move(order),
                                         static_cast<int>(request.skip));
}

}  // namespace

Result<std::string> list_label_sheets(Store& store) {
  return store.locked([](sql::Connection& db) -> Result<std::string> {
    auto sheets = load_label_sheets(db);
    if (!sheets) return fail(sheets.error());
    return label_sheets_json(*sheets);
  });
}

Result<std::string> save_labels(Store& store, Desktop& desktop, const LabelRequest& request) {
  auto document = label_document(store, request);
  if (!document) return fail(document.error());
  return save_pdf(store, desktop, **document, "labels.pdf");
}

Result<std::string> print_labels(Store& store, Desktop& desktop, const LabelRequest& request) {
  auto document = label_document(store, request);
  if (!document) return fail(document.error());
  return print_document(desktop, **document);
}

Result<std::string> save_label_sheet(Store& store, const LabelSheetInput& input) {
  LabelSheet sheet;
  sheet.name = std::string(trim_white_space(input.name));
  sheet.page_width = input.page_width;
  sheet.page_height = input.page_height;
  sheet.label_width = input.label_width;
  sheet.label_height = input.label_height;
  sheet.columns = static_cast<int>(std::clamp<std::int64_t>(input.columns, -1, 1000));
  sheet.rows = static_cast<int>(std::clamp<std::int64_t>(input.rows, -1, 1000));
  sheet.left = input.left;
  sheet.top = input.top;
  sheet.pitch_x = sheet.columns > 1 ? input.pitch_x : input.label_width;
  sheet.pitch_y = sheet.rows > 1 ? input.pitch_y : input.label_height;
  if (auto problem = label_sheet_problem(sheet)) return fail(*problem);
  return store.locked([&](sql::Connection& db) -> Result<std::string> {
    auto insert = db.prepare(
        "INSERT INTO label_sheet (name,page_width,page_height,label_width,label_height,columns,"
        "rows,left_offset,top_offset,pitch_x,pitch_y) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11)");
    if (!insert) return fail(insert.error());
    insert->bind(1, std::string_view(sheet.name))
        .bind(2, sheet.page_width)
        .bind(3, sheet.page_height)
        .bind(4, sheet.label_width)
        .bind(5, sheet.label_height)
        .bind(6, static_cast<std::int64_t>(sheet.columns))
        .bind(7, static_cast<std::int64_t>(sheet.rows))
        .bind(8, sheet.left)
        .bind(9, sheet.top)
        .bind(10, sheet.pitch_x)
        .bind(11, sheet.pitch_y);
    if (auto done = insert->run(); !done) return fail(done.error());
    auto sheets = load_label_sheets(db);
    if (!sheets) return fail(sheets.error());
    return label_sheets_json(*sheets);
  });
}

Result<std::string> delete_label_sheet(Store& store, const std::string& id) {
  constexpr std::string_view prefix = "custom-";
  if (!id.starts_with(prefix)) return fail("Only your own label sheets can be removed");
  return store.locked([&](sql::Connection& db) -> Result<std::string> {
    auto transaction = sql::Transaction::begin(db);
    if (!transaction) return fail(transaction.error());
    auto remove = db.prepare("DELETE FROM label_sheet WHERE CAST(id AS TEXT)=?1");
    if (!remove) return fail(remove.error());
    remove->bind(1, std::string_view(id).substr(prefix.size()));
    if (auto done = remove->run(); !done) return fail(done.error());
    if (sqlite3_changes(db.raw()) == 0) return fail("No such label sheet");
    auto forget = db.prepare("DELETE FROM label_calibration WHERE sheet=?1");
    if (!forget) return fail(forget.error());
    forget->bind(1, std::string_view(id));
    if (auto done = forget->run(); !done) return fail(done.error());
    if (auto done = transaction->commit(); !done) return fail(done.error());
    return std::string(kJsonNull);
  });
}

Result<std::string> calibrate_label_sheet(Store& store, const std::string& id, double x, double y) {
  if (!schema::kCalibrationOffset.allows(x) || !schema::kCalibrationOffset.allows(y)) {
    return fail(schema::kCalibrationOffset.refusal);
  }
  return store.locked([&](sql::Connection& db) -> Result<std::string> {
    auto sheet = find_label_sheet(db, id);
    if (!sheet) return fail(sheet.error());
    if (!*sheet) return fail("No such label sheet");
    auto save = db.prepare(
        "INSERT INTO label_calibration (sheet,offset_x,offset_y) VALUES (?1,?2,?3) "
        "ON CONFLICT(sheet) DO UPDATE SET offset_x=excluded.offset_x,offset_y=excluded.offset_y");
    if (!save) return fail(save.error());
    save->bind(1, std::string_view(id)).bind(2, x).bind(3, y);
    if (auto done = save->run(); !done) return fail(done.error());
    return std::string(kJsonNull);
  });
}

}  // namespace corvantis::commands
