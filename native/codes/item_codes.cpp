#include "codes/item_codes.hpp"

#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "base/text.hpp"
#include "codes/gs1.hpp"
#include "store/row_reader.hpp"
#include "store/value_rules.hpp"

namespace corvantis::codes {

namespace {

std::string taken(std::string_view code, std::string_view name) {
  return "Barcode " + std::string(code) + " is already on " + std::string(name);
}

// The first item other than item_id whose SKU is one of keys (SKU keys),
// as {key, name}. The SKU rule is not SQL's, so every SKU is read.
Result<std::optional<std::pair<std::string, std::string>>> sku_owner(
    sql::Connection& db, std::int64_t item_id, const std::unordered_set<std::string>& keys) {
  std::optional<std::pair<std::string, std::string>> found;
  if (keys.empty()) return found;
  auto statement =
      db.prepare("SELECT sku,name FROM inventory WHERE id<>?1 AND sku<>'' ORDER BY id");
  if (!statement) return fail(statement.error());
  statement->bind(1, item_id);
  for (;;) {
    auto row = statement->step();
    if (!row) return fail(row.error());
    if (!*row) return found;
    RowReader reader(*statement);
    std::string key = sku_key(reader.text(0));
    if (!reader.ok()) return fail(reader.error());
    if (keys.contains(key)) {
      found.emplace(std::move(key), std::string(reader.text(1)));
      return found;
    }
  }
}

}  // namespace

Result<std::vector<BarcodeInput>> checked_codes(const std::vector<BarcodeInput>& codes) {
  std::vector<BarcodeInput> checked;
  std::unordered_set<std::string> seen;
  for (const BarcodeInput& given : codes) {
    BarcodeInput code{std::string(trim_white_space(given.code)), given.pack};
    if (code.code.empty()) return fail("A barcode cannot be empty");
    if (!seen.insert(code.code).second) return fail("Barcode " + code.code + " is listed twice");
    if (const auto digit = expected_check_digit(code.code);
        digit && code.code.back() - '0' != *digit) {
      return fail("The check digit of " + code.code + " is wrong: it should be " +
                  std::to_string(*digit));
    }
    if (!schema::kBarcodePack.allows(code.pack) || std::floor(code.pack) != code.pack) {
      return fail(schema::kBarcodePack.refusal);
    }
    checked.push_back(std::move(code));
  }
  return checked;
}

Result<void> check_codes_free(sql::Connection& db, std::int64_t item_id, std::string_view sku,
                              const std::vector<BarcodeInput>& given, bool check_sku) {
  const std::string own_key = check_sku ? sku_key(sku) : std::string();
  // A code the item has already was free when it was saved and has stayed
  // so (a SKU is checked against every barcode when it changes): only the
  // new ones are looked for, so an item saved with its codes as they were
  // does not read every SKU of the store.
  auto had = read_codes(db, item_id);
  if (!had) return fail(had.error());
  std::unordered_set<std::string> old_codes;
  for (const BarcodeInput& code : *had) old_codes.insert(code.code);
  std::vector<BarcodeInput> codes;
  for (const BarcodeInput& code : given) {
    if (!old_codes.contains(code.code)) codes.push_back(code);
  }
  if (codes.empty() && own_key.empty()) return {};
  auto on_item = db.prepare(
      "SELECT i.name FROM item_barcode b JOIN inventory i ON i.id=b.item_id "
      "WHERE b.code=?1 AND b.item_id<>?2");
  if (!on_item) return fail(on_item.error());
  std::unordered_map<std::string, std::string> by_key;
  for (const BarcodeInput& code : codes) {
    on_item->reset().bind(1, std::string_view(code.code)).bind(2, item_id);
    auto row = on_item->step();
    if (!row) return fail(row.error());
    if (*row) {
      RowReader reader(*on_item);
      const std::string name(reader.text(0));
      if (!reader.ok()) return fail(reader.error());
      return fail(taken(code.code, name));
    }
    by_key.emplace(sku_key(code.code), code.code);
  }
  on_item->reset();

  std::unordered_set<std::string> keys;
  for (const auto& [key, code] : by_key) keys.insert(key);
  auto owner = sku_owner(db, item_id, keys);
  if (!owner) return fail(owner.error());
  if (*owner) return fail(taken(by_key.at((*owner)->first), (*owner)->second));

  if (own_key.empty()) return {};
  auto others = db.prepare(
      "SELECT b.code,i.name FROM item_barcode b JOIN inventory i ON i.id=b.item_id "
      "WHERE b.item_id<>?1 ORDER BY b.item_id, b.position");
  if (!others) return fail(others.error());
  others->bind(1, item_id);
  for (;;) {
    auto row = others->step();
    if (!row) return fail(row.error());
    if (!*row) return {};
    RowReader reader(*others);
    if (sku_key(reader.text(0)) == own_key) {
      const std::string code(reader.text(0));
      const std::string name(reader.text(1));
      if (!reader.ok()) return fail(reader.error());
      return fail(taken(code, name));
    }
  }
}

Result<void> replace_codes(sql::Connection& db, std::int64_t item_id,
                           const std::vector<BarcodeInput>& codes) {
  auto cleared = db.prepare("DELETE FROM item_barcode WHERE item_id=?1");
  if (!cleared) return fail(cleared.error());
  if (auto done = cleared->bind(1, item_id).run(); !done) return fail(done.error());
  auto insert =
      db.prepare("INSERT INTO item_barcode (code,item_id,pack,position) VALUES (?1,?2,?3,?4)");
  if (!insert) return fail(insert.error());
  std::int64_t position = 0;
  for (const BarcodeInput& code : codes) {
    insert->reset()
        .bind(1, std::string_view(code.code))
        .bind(2, item_id)
        .bind(3, static_cast<std::int64_t>(code.pack))
        .bind(4, position++);
    if (auto done = insert->run(); !done) return fail(done.error());
  }
  return {};
}

Result<std::vector<BarcodeInput>> read_codes(sql::Connection& db, std::int64_t item_id) {
  auto statement =
      db.prepare("SELECT code,pack FROM item_barcode WHERE item_id=?1 ORDER BY position, code");
  if (!statement) return fail(statement.error());
  statement->bind(1, item_id);
  std::vector<BarcodeInput> codes;
  for (;;) {
    auto row = statement->step();
    if (!row) return fail(row.error());
    if (!*row) break;
    RowReader reader(*statement);
    BarcodeInput code{std::string(reader.text(0)), static_cast<double>(reader.integer(1))};
    if (!reader.ok()) return fail(reader.error());
    codes.push_back(std::move(code));
  }
  return codes;
}

Result<void> write_codes(JsonWriter& out, sql::Connection& db, std::int64_t item_id) {
  auto codes = read_codes(db, item_id);
  if (!codes) return fail(codes.error());
  out.begin_array();
  for (const BarcodeInput& code : *codes) {
    out.begin_object().key("code").value(code.code).key("pack").value(
        static_cast<std::int64_t>(code.pack));
    out.end_object();
  }
  out.end_array();
  return {};
}

Result<std::string> write_items_codes(sql::Connection& db, const std::vector<std::int64_t>& ids) {
  // A few ids are looked up one by one by the item's index; more are read in
  // one pass over every code, which at 200,000 codes costs what a few
  // hundred lookups do.
  constexpr std::size_t kLookUpAtMost = 256;
  std::unordered_map<std::int64_t, std::vector<BarcodeInput>> by_item;
  if (ids.size() <= kLookUpAtMost) {
    for (const std::int64_t id : ids) {
      if (by_item.contains(id)) continue;
      auto codes = read_codes(db, id);
      if (!codes) return fail(codes.error());
      by_item.emplace(id, std::move(*codes));
    }
  } else {
    const std::unordered_set<std::int64_t> wanted(ids.begin(), ids.end());
    auto statement =
        db.prepare("SELECT item_id,code,pack FROM item_barcode ORDER BY item_id, position, code");
    if (!statement) return fail(statement.error());
    for (;;) {
      auto row = statement->step();
      if (!row) return fail(row.error());
      if (!*row) break;
      RowReader reader(*statement);
      const std::int64_t id = reader.integer(0);
      if (!wanted.contains(id)) continue;
      BarcodeInput code{std::string(reader.text(1)), static_cast<double>(reader.integer(2))};
      if (!reader.ok()) return fail(reader.error());
      by_item[id].push_back(std::move(code));
    }
  }
  std::unordered_set<std::int64_t> written;
  JsonWriter out;
  out.begin_array();
  for (const std::int64_t id : ids) {
    const auto found = by_item.find(id);
    if (found == by_item.end() || found->second.empty() || !written.insert(id).second) continue;
    out.begin_object().key("id").value(id).key("barcodes").begin_array();
    for (const BarcodeInput& code : found->second) {
      out.begin_object().key("code").value(code.code).key("pack").value(
          static_cast<std::int64_t>(code.pack));
      out.end_object();
    }
    out.end_array().end_object();
  }
  out.end_array();
  return out.take();
}

Result<std::string> find_code(sql::Connection& db, std::string_view code) {
  const std::string_view trimmed = trim_white_space(code);
  if (trimmed.empty()) return std::string(kJsonNull);
  auto barcode = db.prepare("SELECT item_id,pack FROM item_barcode WHERE code=?1");
  if (!barcode) return fail(barcode.error());
  barcode->bind(1, trimmed);
  auto row = barcode->step();
  if (!row) return fail(row.error());
  JsonWriter out;
  if (*row) {
    RowReader reader(*barcode);
    out.begin_object().key("id").value(reader.integer(0)).key("pack").value(reader.integer(1));
    out.end_object();
    if (!reader.ok()) return fail(reader.error());
    return out.take();
  }
  const std::string key = sku_key(trimmed);
  auto items = db.prepare("SELECT id,sku FROM inventory WHERE sku<>'' ORDER BY id");
  if (!items) return fail(items.error());
  for (;;) {
    auto item = items->step();
    if (!item) return fail(item.error());
    if (!*item) return std::string(kJsonNull);
    RowReader reader(*items);
    if (sku_key(reader.text(1)) == key) {
      out.begin_object().key("id").value(reader.integer(0)).key("pack").value(std::int64_t{1});
      out.end_object();
      if (!reader.ok()) return fail(reader.error());
      return out.take();
    }
  }
}

}  // namespace corvantis::codes
