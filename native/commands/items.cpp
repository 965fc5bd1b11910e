/*
 * Answers the item commands with JSON text, reading and writing the inventory table and the rows
 * that belong to its items. Each handler does its database work inside store.locked, and those
 * whose statements must agree with one another add a transaction. Rows go through write_item, so
 * the list, the first rows, the lookup by ids and the full record share their keys. Saving checks
 * the input before it takes the lock, and a failure after that returns before the commit.
 */
#include <unordered_set>
#include <vector>

#include "base/json_writer.hpp"
#include "base/number_range.hpp"
#include "base/text.hpp"
#include "codes/item_codes.hpp"
#include "commands/item_commands.hpp"
#include "orders/item_purchasing.hpp"
#include "store/item_fields.hpp"
#include "store/item_statements.hpp"
#include "store/row_reader.hpp"

namespace corvantis::commands {

namespace {

// The columns after id must stand in the order of kItemFields without notes, because write_item
// reads them by position. Ordering by id after name settles equal names, so the rows of
// list_first_items are the beginning of what list_items gives for the same data.
constexpr const char* kListItems =
    "SELECT id,name,sku,category,quantity,unit_cost,unit_price,low_stock,supplier "
    "FROM inventory ORDER BY name ASC, id ASC";

// Writes the row's id and item fields in the field table's order; notes
// only for the full record (the list leaves them out).
void write_item(JsonWriter& out, RowReader& row, bool with_notes) {
  out.begin_object();
  out.key("id").value(row.integer(0));
  // Column 0 is the id. The count moves on only for a field that is written, so a query that
  // selects notes while with_notes is false must have notes after the other fields; otherwise each
  // later field would read its neighbour's column.
  int column = 1;
  for (const ItemFieldInfo& field : kItemFields) {
    if (field.field == ItemField::notes && !with_notes) continue;
    out.key(field.key);
    if (field.kind == FieldKind::text) {
      out.value(row.text(column++));
    } else {
      out.value(row.number(column++));
    }
  }
  out.end_object();
}

// The connection's count of commits made by other connections (other
// processes) since it opened; this program's own writes leave it alone.
Result<std::int64_t> data_version(sql::Connection& db) {
  auto statement = db.prepare("PRAGMA data_version");
  if (!statement) return fail(statement.error());
  auto has_row = statement->step();
  if (!has_row) return fail(has_row.error());
  if (!*has_row) return fail("Query returned no rows");
  return statement->integer(0);
}

}  // namespace

Result<std::string> list_items(Store& store) {
  return store.locked([](sql::Connection& db) -> Result<std::string> {
    const std::size_t items = item_count_hint(db);
    auto statement = db.prepare(kListItems);
    if (!statement) return fail(statement.error());
    return json_array_of_rows(
        *statement, [](JsonWriter& out, RowReader& row) { write_item(out, row, false); }, items);
  });
}

Result<std::string> list_first_items(Store& store) {
  return store.locked([](sql::Connection& db) -> Result<std::string> {
    auto statement = db.prepare(std::string(kListItems) + " LIMIT ?1");
    if (!statement) return fail(statement.error());
    statement->bind(1, std::int64_t{kFirstListRows});
    return json_array_of_rows(
        *statement, [](JsonWriter& out, RowReader& row) { write_item(out, row, false); },
        kFirstListRows);
  });
}

// The full record, with the item's barcodes under "barcodes", both read in
// one transaction so they belong together.
Result<std::string> get_item(Store& store, std::int64_t id) {
  return store.locked([id](sql::Connection& db) -> Result<std::string> {
    auto transaction = sql::Transaction::begin_read(db);
    if (!transaction) return fail(transaction.error());
    auto statement =
        db.prepare(std::string("SELECT ") + kItemColumns + " FROM inventory WHERE id=?1");
    if (!statement) return fail(statement.error());
    statement->bind(1, id);
    auto record = json_of_first_row(
        *statement, [](JsonWriter& out, RowReader& row) { write_item(out, row, true); });
    if (!record) return fail(record.error());
    // The record's closing brace gives way to how it is bought and its
    // barcodes.
    record->pop_back();
    // The second half is written as an object of its own and then joined on. For example,
    // {"id":7,"name":"Tea"} has lost its closing brace, {"barcodes":[]} loses its opening one
    // through substr(1), and the comma between them gives {"id":7,"name":"Tea","barcodes":[]}. The
    // comma is right because the second object has at least the barcodes key.
    JsonWriter more;
    more.begin_object();
    if (auto written = orders::write_purchasing(more, db, id); !written) {
      return fail(written.error());
    }
    more.key("barcodes");
    if (auto written = codes::write_codes(more, db, id); !written) return fail(written.error());
    more.end_object();
    std::string tail = more.take();
    return *record + "," + tail.substr(1);
  });
}

Result<std::string> store_version(Store& store) {
  return store.locked([](sql::Connection& db) -> Result<std::string> {
    auto version = data_version(db);
    if (!version) return fail(version.error());
    return std::to_string(*version);
  });
}

// One lookup by primary key per id, under one hold of the lock, so the rows
// and the version belong together.
Result<std::string> get_items(Store& store, const std::vector<std::int64_t>& ids) {
  return store.locked([&ids](sql::Connection& db) -> Result<std::string> {
    auto statement =
        db.prepare(std::string("SELECT ") + kItemColumns + " FROM inventory WHERE id=?1");
    if (!statement) return fail(statement.error());
    std::unordered_set<std::int64_t> seen;
    std::vector<std::int64_t> missing;
    JsonWriter out;
    out.begin_object().key("items").begin_array();
    for (const std::int64_t id : ids) {
      // A repeated id is answered once, at its first place: for 5, 9, 5 with no item 9, items
      // holds one row for 5 and missing holds 9.
      if (!seen.insert(id).second) continue;
      // One prepared statement serves all the ids. SQLite refuses a new binding on a statement
      // that has been stepped and not reset, so the reset comes first.
      statement->reset().bind(1, id);
      auto has_row = statement->step();
      if (!has_row) return fail(has_row.error());
      if (!*has_row) {
        // Kept aside because the items array is still open in the writer; the missing ids can be
        // written only once it is closed.
        missing.push_back(id);
        continue;
      }
      RowReader row(*statement);
      write_item(out, row, false);
      if (!row.ok()) return fail(row.error());
    }
    // The last lookup stopped on its row and would keep its read open, so it is ended before the
    // version is asked for.
    statement->reset();
    out.end_array().key("missing").begin_array();
    for (const std::int64_t id : missing) out.value(id);
    out.end_array();
    auto version = data_version(db);
    if (!version) return fail(version.error());
    out.key("version").value(*version);
    out.end_object();
    return out.take();
  });
}

Result<std::string> save_item(Store& store, const ItemInput& item) {
  if (is_blank(item.name)) return fail("name required");
  if (auto range = check_stock_numbers(item.quantity, item.unit_cost); !range) {
    return fail(range.error());
  }
  // Only number fields have a range to keep. field.number is a pointer to the member of ItemInput,
  // so a number field added to the table is checked here without further code.
  for (const ItemFieldInfo& field : kItemFields) {
    if (field.kind != FieldKind::number) continue;
    if (auto range = check_in_range(item.*field.number, field.range_name); !range) {
      return fail(range.error());
    }
  }
  if (auto buying = orders::check_purchasing(item); !buying) return fail(buying.error());
  // No list and an empty list differ: without one the item's stored barcodes are left alone, while
  // an empty one still goes to replace_codes.
  std::optional<std::vector<BarcodeInput>> barcodes;
  if (item.barcodes) {
    auto checked = codes::checked_codes(*item.barcodes);
    if (!checked) return fail(checked.error());
    barcodes = std::move(*checked);
  }
  return store.locked([&item, &barcodes](sql::Connection& db) -> Result<std::string> {
    // An id of 0 or below asks for a new item, and the database then gives the id; a positive id
    // must already be in the store.
    const bool is_new = item.id <= 0;
    auto transaction = sql::Transaction::begin(db);
    if (!transaction) return fail(transaction.error());
    // The SKU is held against other items' barcodes only when it changes,
    // since that reads every barcode.
    bool sku_changed = is_new;
    if (!is_new) {
      auto stored = db.prepare("SELECT sku FROM inventory WHERE id=?1");
      if (!stored) return fail(stored.error());
      stored->bind(1, item.id);
      auto row = stored->step();
      if (!row) return fail(row.error());
      if (!*row) return fail(kNoSuchItem);
      RowReader reader(*stored);
      // Compared through sku_key on both sides, so a new spelling with the same key does not count
      // as a change.
      sku_changed = sku_key(reader.text(0)) != sku_key(item.sku);
      if (!reader.ok()) return fail(reader.error());
    }
    static const std::vector<BarcodeInput> kNone;
    // Done in the same transaction as the writes below, so no other connection can take a code
    // between the check and the commit. A new item has no id yet and passes 0.
    if (auto free = codes::check_codes_free(db, is_new ? 0 : item.id, item.sku,
                                            barcodes ? *barcodes : kNone, sku_changed);
        !free) {
      return fail(free.error());
    }
    auto statement = db.prepare(is_new ? kInsertItem : kUpdateItem);
    if (!statement) return fail(statement.error());
    bind_item_fields(*statement, item);
    // The id's placeholder follows those of the fields: with nine fields, it would be parameter
    // 10. The insert has no such placeholder.
    if (!is_new) statement->bind(static_cast<int>(kItemFields.size()) + 1, item.id);
    if (auto done = statement->run(); !done) return fail(done.error());
    // An item deleted meanwhile (in another window, say) is not made again.
    if (!is_new && sqlite3_changes(db.raw()) == 0) return fail(kNoSuchItem);
    // Read straight after the insert, because a later insert on this connection, such as one for
    // the barcodes, could change last_insert_rowid.
    const std::int64_t id = is_new ? db.last_insert_rowid() : item.id;
    if (barcodes) {
      if (auto replaced = codes::replace_codes(db, id, *barcodes); !replaced) {
        return fail(replaced.error());
      }
    }
    if (auto buying = orders::save_purchasing(db, id, item); !buying) {
      return fail(buying.error());
    }
    // The id is answered only once the commit has succeeded, so the page is never given the id of
    // an item that was not stored.
    if (auto committed = transaction->commit(); !committed) return fail(committed.error());
    return std::to_string(id);
  });
}

Result<std::string> find_code(Store& store, std::string_view code) {
  return store.locked([code](sql::Connection& db) { return codes::find_code(db, code); });
}

Result<std::string> get_barcodes(Store& store, const std::vector<std::int64_t>& ids) {
  return store.locked([&ids](sql::Connection& db) { return codes::write_items_codes(db, ids); });
}

// The item, its movements and its barcodes go together or not at all, so a failure never
// leaves movements without their item.
Result<std::string> delete_item(Store& store, std::int64_t id) {
  return store.locked([id](sql::Connection& db) -> Result<std::string> {
    auto transaction = sql::Transaction::begin(db);
    if (!transaction) return fail(transaction.error());
    // The order matters for movement_money: its rows are found through stock_log, so they must go
    // before the movements do. An id that is not in the store deletes nothing and is still
    // answered with null.
    for (const char* text :
         {"DELETE FROM inventory WHERE id=?1",
          "DELETE FROM movement_money WHERE movement_id IN "
          "(SELECT id FROM stock_log WHERE item_id=?1)",
          "DELETE FROM stock_log WHERE item_id=?1", "DELETE FROM item_barcode WHERE item_id=?1",
          "DELETE FROM item_purchasing WHERE item_id=?1"}) {
      auto statement = db.prepare(text);
      if (!statement) return fail(statement.error());
      if (auto done = statement->bind(1, id).run(); !done) return fail(done.error());
    }
    if (auto committed = transaction->commit(); !committed) return fail(committed.error());
    return std::string(kJsonNull);
  });
}

}  // namespace corvantis::commands
