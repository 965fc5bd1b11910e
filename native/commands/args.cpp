/*
 * Turns the values of a command's JSON argument object into plain values and input records, or
 * into one error text that tells what was wrong. ArgReader looks a key up with find, and read
 * hands the value to a reader function and wraps its failure with invalid. The record readers take
 * a JSON object apart field by field through read_field, which adds the field's name to the error.
 * A message therefore grows from the inside out: value, field, then key and command. Reading stops
 * at the first failure, and no half-filled record is returned.
 */
#include "commands/args.hpp"

#include <limits>

#include "store/item_fields.hpp"

namespace corvantis {

namespace {

using nlohmann::json;

// The kind of a JSON value, as told in a mismatch.
std::string describe(const json& value) {
  // Numbers and booleans are told with their value, while strings, arrays and objects are told by
  // kind only, so a long text or a big list is not copied into the error message.
  switch (value.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    // The library keeps signed and unsigned integers as two kinds; both are told as "integer", so
    // -3 and 3 read alike in a message.
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
      return "integer `" + value.dump() + "`";
    case json::value_t::number_float:
      return "floating point `" + value.dump() + "`";
    case json::value_t::string:
      return "a string";
    case json::value_t::array:
      return "a sequence";
    case json::value_t::object:
      return "a map";
    // Takes the library's remaining kinds, such as binary and discarded, which are not ordinary
    // JSON values.
    default:
      return "an unreadable value";
  }
}

// For the value 7 where a text is wanted this gives "invalid type: integer `7`, expected a
// string".
std::string mismatch(const json& value, std::string_view expected) {
  return "invalid type: " + describe(value) + ", expected " + std::string(expected);
}

// A JSON integer in the signed 64-bit range; fractions and exponents are
// refused even when the value is whole (1.0).
Result<std::int64_t> read_integer(const json& value) {
  // The unsigned test has to come first: is_number_integer is true for unsigned values too, and
  // the signed read below would turn a value above the signed maximum into a negative number.
  if (value.is_number_unsigned()) {
    // The largest value let through is 9223372036854775807; 9223372036854775808 is refused here,
    // with the number quoted in the message.
    if (value.get<std::uint64_t>() >
        static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return fail("invalid value: " + describe(value) + ", expected a 64-bit signed integer");
    }
    return static_cast<std::int64_t>(value.get<std::uint64_t>());
  }
  // Reached only by integers stored as signed, which is how the parser keeps negative numbers.
  // They already fit the return type, so no range check is needed.
  if (value.is_number_integer()) return value.get<std::int64_t>();
  return fail(mismatch(value, "an integer"));
}

// Integers are accepted as well as fractions, so 2 and 2.5 both pass. An integer beyond 2^53 may
// be rounded, since a double cannot hold each of them. No range is checked, so zero and negative
// numbers pass too.
Result<double> read_number(const json& value) {
  if (!value.is_number()) return fail(mismatch(value, "a number"));
  return value.get<double>();
}

// Returns a copy of the text, untrimmed, and lets an empty string through. Numbers are not turned
// into text.
Result<std::string> read_text(const json& value) {
  if (!value.is_string()) return fail(mismatch(value, "a string"));
  return value.get<std::string>();
}

// Reads an optional field of a record into target; a missing key keeps the default.
template <class T, class Read>
Result<void> read_field(const json& record, const char* field, T& target, Read read) {
  // Only a missing key keeps the default. A key that is there with null goes to the reader, and
  // read_text, read_number and read_integer refuse it, so callers that allow null test for it
  // before they come here.
  const auto found = record.find(field);
  if (found == record.end()) return {};
  auto value = read(*found);
  // Fields inside fields add up in the message: a barcode whose code is 5 ends as "invalid type:
  // integer `5`, expected a string for field `code` for field `barcodes`".
  if (!value) return fail(value.error() + " for field `" + field + "`");
  // The target is assigned only after the reader succeeded, so a failed read leaves its default in
  // place.
  target = std::move(*value);
  return {};
}

// Wraps read_number so that read_field can assign to an optional target. A missing key leaves the
// target as it was, but an explicit null is refused like any other value that is not a number.
Result<std::optional<double>> read_optional_number(const json& value) {
  auto number = read_number(value);
  if (!number) return fail(number.error());
  return std::optional<double>(*number);
}

// [{code, pack}]; a missing pack is 1.
Result<std::optional<std::vector<BarcodeInput>>> read_barcodes(const json& value) {
  // An empty array gives a list with no codes, which is not the same as no value: read_item leaves
  // barcodes at its default only when the key is missing.
  if (!value.is_array()) return fail(mismatch(value, "a sequence"));
  std::vector<BarcodeInput> codes;
  codes.reserve(value.size());
  for (const json& element : value) {
    if (!element.is_object()) return fail(mismatch(element, "an object"));
    // read_field takes a missing key as fine, so a required one has to be tested for beforehand.
    if (!element.contains("code")) return fail("missing field `code`");
    BarcodeInput code;
    if (auto ok = read_field(element, "code", code.code, read_text); !ok) return fail(ok.error());
    // The pack is read as any number, so 2.5 or 0 gets past this point; only the JSON type is
    // checked here.
    if (auto ok = read_field(element, "pack", code.pack, read_number); !ok) {
      return fail(ok.error());
    }
    codes.push_back(std::move(code));
  }
  return codes;
}

// Each field is optional at this level, the id included, and keys that are not known are ignored.
// The variable ok carries the first failure through the whole method: once it is set, the later
// reads are skipped and that error is the one returned.
Result<ItemInput> read_item(const json& record) {
  if (!record.is_object()) return fail(mismatch(record, "an object"));
  ItemInput item;
  Result<void> ok;
  // The test of ok inside the helper matters because the loop below keeps running after a failure;
  // without it a later good field would overwrite the error.
  const auto text = [&](const char* field, std::string& target) {
    if (ok) ok = read_field(record, field, target, read_text);
  };
  const auto number = [&](const char* field, double& target) {
    if (ok) ok = read_field(record, field, target, read_number);
  };
  ok = read_field(record, "id", item.id, read_integer);
  if (ok) ok = read_field(record, "barcodes", item.barcodes, read_barcodes);
  if (ok) ok = read_field(record, "order_pack", item.order_pack, read_optional_number);
  if (ok) ok = read_field(record, "min_order", item.min_order, read_optional_number);
  for (const ItemFieldInfo& field : kItemFields) {
    // read_field needs a C string, so the key is copied into a string that lives until the call is
    // done.
    const std::string key(field.key);
    // The field table gives each entry a pointer to a member of ItemInput, and kind says which of
    // the two pointers to use. A field added to kItemFields is therefore read here without a
    // change to this method.
    if (field.kind == FieldKind::text) {
      text(key.c_str(), item.*field.text);
    } else {
      number(key.c_str(), item.*field.number);
    }
  }
  if (!ok) return fail(ok.error());
  return item;
}

// A line needs id and qty, tested in that order, so an empty object is told about `id` first.
// Whether qty is positive is not checked here.
Result<ReceiveLine> read_receive_line(const json& record) {
  if (!record.is_object()) return fail(mismatch(record, "an object"));
  ReceiveLine line;
  for (const char* required : {"id", "qty"}) {
    if (!record.contains(required)) return fail(std::string("missing field `") + required + "`");
  }
  if (auto ok = read_field(record, "id", line.id, read_integer); !ok) return fail(ok.error());
  if (auto ok = read_field(record, "qty", line.qty, read_number); !ok) return fail(ok.error());
  // Looked up by hand instead of through read_field, because null has to count as missing here. In
  // both cases line.cost keeps its default.
  const auto cost = record.find("cost");
  if (cost != record.end() && !cost->is_null()) {
    auto value = read_number(*cost);
    if (!value) return fail(value.error() + " for field `cost`");
    line.cost = *value;
  }
  return line;
}

// Needs id and quantity. A missing unit_cost keeps the default of OrderLineInput, but unlike cost
// in read_receive_line an explicit null is refused.
Result<OrderLineInput> read_order_line(const json& record) {
  if (!record.is_object()) return fail(mismatch(record, "an object"));
  OrderLineInput line;
  for (const char* required : {"id", "quantity"}) {
    if (!record.contains(required)) return fail(std::string("missing field `") + required + "`");
  }
  Result<void> ok = read_field(record, "id", line.id, read_integer);
  if (ok) ok = read_field(record, "quantity", line.quantity, read_number);
  if (ok) ok = read_field(record, "unit_cost", line.unit_cost, read_number);
  if (!ok) return fail(ok.error());
  return line;
}

// A new order's id may be 0, null or left out.
Result<OrderInput> read_order(const json& record) {
  if (!record.is_object()) return fail(mismatch(record, "an object"));
  OrderInput order;
  Result<void> ok;
  const auto id = record.find("id");
  // Null is filtered out before read_field, which would refuse it; order.id then keeps its
  // default, as it does for a missing key.
  if (id != record.end() && !id->is_null()) ok = read_field(record, "id", order.id, read_integer);
  if (ok) ok = read_field(record, "supplier", order.supplier, read_text);
  if (ok) ok = read_field(record, "note", order.note, read_text);
  // The error has to be returned before the lines are read, since the code below no longer looks
  // at ok.
  if (!ok) return fail(ok.error());
  const auto lines = record.find("lines");
  // The lines must be given as an array, though an empty one passes. A line without a quantity is
  // reported as "missing field `quantity` in field `lines`".
  if (lines == record.end()) return fail("missing field `lines`");
  if (!lines->is_array()) return fail(mismatch(*lines, "a sequence") + " for field `lines`");
  for (const json& element : *lines) {
    auto line = read_order_line(element);
    if (!line) return fail(line.error() + " in field `lines`");
    order.lines.push_back(*line);
  }
  return order;
}

// Only the five text fields are read, each of them optional. A `logo` key in the object is
// ignored; the logo has its own commands.
Result<BusinessInput> read_business(const json& record) {
  if (!record.is_object()) return fail(mismatch(record, "an object"));
  BusinessInput business;
  Result<void> ok;
  // The first element spells out the pair type and the braces after it convert to that type. Each
  // pair holds a pointer into business, so the loop fills the record in place.
  for (auto [field, target] : {std::pair{"name", &business.name},
                               {"email", &business.email},
                               {"phone", &business.phone},
                               {"address", &business.address},
                               {"currency", &business.currency}}) {
    if (ok) ok = read_field(record, field, *target, read_text);
  }
  if (!ok) return fail(ok.error());
  return business;
}

// Only the id is required. A missing copies keeps the default of LabelLine, and that default goes
// through the range check as well.
Result<LabelLine> read_label_line(const json& record) {
  if (!record.is_object()) return fail(mismatch(record, "an object"));
  LabelLine line;
  if (!record.contains("id")) return fail("missing field `id`");
  if (auto ok = read_field(record, "id", line.id, read_integer); !ok) return fail(ok.error());
  if (auto ok = read_field(record, "copies", line.copies, read_integer); !ok) {
    return fail(ok.error());
  }
  // Both ends are allowed: 0 and 10000 pass, while 10001 gives "invalid value: integer `10001`,
  // expected 0 to 10000 copies for field `copies`".
  if (line.copies < 0 || line.copies > 10000) {
    return fail("invalid value: integer `" + std::to_string(line.copies) +
                "`, expected 0 to 10000 copies for field `copies`");
  }
  // contains has to come first, because operator[] on a const JSON object must not be used with a
  // missing key. A null code counts as none given.
  if (record.contains("code") && !record["code"].is_null()) {
    std::string code;
    if (auto ok = read_field(record, "code", code, read_text); !ok) return fail(ok.error());
    line.code = std::move(code);
  }
  return line;
}

// Checks types only: each key may be missing, and sizes that are zero or negative pass through.
// The measures may be fractions, but columns and rows must be JSON integers, so 3.0 is refused.
Result<LabelSheetInput> read_label_sheet(const json& record) {
  if (!record.is_object()) return fail(mismatch(record, "an object"));
  LabelSheetInput sheet;
  Result<void> ok = read_field(record, "name", sheet.name, read_text);
  for (auto [field, target] : {std::pair{"page_width", &sheet.page_width},
                               {"page_height", &sheet.page_height},
                               {"label_width", &sheet.label_width},
                               {"label_height", &sheet.label_height},
                               {"left", &sheet.left},
                               {"top", &sheet.top},
                               {"pitch_x", &sheet.pitch_x},
                               {"pitch_y", &sheet.pitch_y}}) {
    if (ok) ok = read_field(record, field, *target, read_number);
  }
  if (ok) ok = read_field(record, "columns", sheet.columns, read_integer);
  if (ok) ok = read_field(record, "rows", sheet.rows, read_integer);
  if (!ok) return fail(ok.error());
  return sheet;
}

Result<ReportColumn> read_report_column(const json& record) {
  if (!record.is_object()) return fail(mismatch(record, "an object"));
  ReportColumn column;
  Result<void> ok = read_field(record, "label", column.label, read_text);
  if (ok) ok = read_field(record, "width", column.width, read_number);
  if (ok) {
    ok = read_field(record, "right", column.right, [](const json& value) -> Result<bool> {
      if (!value.is_boolean()) return fail(mismatch(value, "a boolean"));
      return value.get<bool>();
    });
  }
  if (!ok) return fail(ok.error());
  // Lets through widths strictly between 0 and 1000, so both ends are refused. The test is written
  // as a negated "in range", which would refuse a NaN too. A default kept for a missing width is
  // tested the same way.
  if (!(column.width > 0 && column.width < 1000)) return fail("column widths must be above 0");
  return column;
}

Result<ReportBlock> read_report_block(const json& record) {
  if (!record.is_object()) return fail(mismatch(record, "an object"));
  ReportBlock block;
  if (auto ok = read_field(record, "heading", block.heading, read_text); !ok) {
    return fail(ok.error());
  }
  // The columns must be read before the rows, since their count is what each row is measured
  // against. At least one column is needed, while rows may be an empty array.
  const auto columns = record.find("columns");
  if (columns == record.end() || !columns->is_array() || columns->empty()) {
    return fail("a block needs a sequence of columns");
  }
  for (const json& each : *columns) {
    auto column = read_report_column(each);
    if (!column) return fail(column.error());
    block.columns.push_back(std::move(*column));
  }
  const auto rows = record.find("rows");
  if (rows == record.end() || !rows->is_array()) return fail("a block needs a sequence of rows");
  for (const json& each : *rows) {
    // With three columns, a row of two or four cells refuses the whole block, so later code can
    // index a row by column.
    if (!each.is_array() || each.size() != block.columns.size()) {
      return fail("each row must have one text per column");
    }
    std::vector<std::string> row;
    for (const json& cell : each) {
      // A cell must already be text: the number 5 is refused, "5" is taken. Numbers have to be
      // formatted before the report is sent.
      auto text = read_text(cell);
      if (!text) return fail(text.error());
      row.push_back(std::move(*text));
    }
    block.rows.push_back(std::move(row));
  }
  return block;
}

Result<ReportInput> read_report(const json& record) {
  if (!record.is_object()) return fail(mismatch(record, "an object"));
  ReportInput report;
  Result<void> ok = read_field(record, "title", report.title, read_text);
  if (ok) ok = read_field(record, "date", report.date, read_text);
  if (!ok) return fail(ok.error());
  // Title and date are optional, but blocks has to be an array. It may be empty, which gives a
  // report without blocks.
  const auto blocks = record.find("blocks");
  if (blocks == record.end() || !blocks->is_array()) return fail("missing field `blocks`");
  for (const json& each : *blocks) {
    auto block = read_report_block(each);
    if (!block) return fail(block.error());
    report.blocks.push_back(std::move(*block));
  }
  return report;
}

}  // namespace

// For example, a text given as the id of get_item becomes "invalid args `id` for command
// `get_item`: invalid type: a string, expected an integer".
std::string ArgReader::invalid(const char* key, std::string_view reason) const {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(m_command) +
         "`: " + std::string(reason);
}

// Returns a pointer into the argument object, not a copy, so it holds only while that object lives
// unchanged. Arguments that are not an object at all are treated as if the key were missing.
Result<const json*> ArgReader::find(const char* key) const {
  if (m_args.is_object()) {
    const auto found = m_args.find(key);
    if (found != m_args.end()) return &*found;
  }
  return fail(invalid(key, "command " + std::string(m_command) + " missing required key " + key));
}

// The shared path of the methods for required keys. The return type is the reader's own Result
// type, so one template serves them all. Being private and used only in this source file, its body
// need not be in the header.
template <class Read>
auto ArgReader::read(const char* key, Read reader) const
    -> decltype(reader(std::declval<const json&>())) {
  auto value = find(key);
  if (!value) return fail(value.error());
  auto result = reader(**value);
  if (!result) return fail(invalid(key, result.error()));
  return result;
}

// The key is required and null is refused. 5 is read, 5.0 is not, because read_integer goes by how
// the number is stored.
Result<std::int64_t> ArgReader::integer(const char* key) const {
  return read(key, read_integer);
}

Result<double> ArgReader::number(const char* key) const {
  return read(key, read_number);
}

Result<std::string> ArgReader::text(const char* key) const {
  return read(key, read_text);
}

// get_ref gives a reference to the string inside the JSON value, which is what keeps the view
// valid; a view of what get returns would point at a temporary copy that is already gone. The type
// is tested first, as get_ref throws for another one.
Result<std::string_view> ArgReader::text_view(const char* key) const {
  return read(key, [](const json& value) -> Result<std::string_view> {
    if (!value.is_string()) return fail(mismatch(value, "a string"));
    return std::string_view(value.get_ref<const std::string&>());
  });
}

Result<std::optional<std::int64_t>> ArgReader::optional_integer(const char* key) const {
  // The order of the tests matters: at throws for a missing key, so it may be reached only after
  // contains. A value of the wrong type is still an error with the same text as integer gives, not
  // "no value".
  if (!m_args.is_object() || !m_args.contains(key) || m_args.at(key).is_null()) {
    return std::optional<std::int64_t>{};
  }
  return integer(key).map([](std::int64_t value) { return std::optional<std::int64_t>(value); });
}

Result<std::optional<double>> ArgReader::optional_number(const char* key) const {
  if (!m_args.is_object() || !m_args.contains(key) || m_args.at(key).is_null()) {
    return std::optional<double>{};
  }
  return number(key).map([](double value) { return std::optional<double>(value); });
}

Result<std::optional<std::string>> ArgReader::optional_text(const char* key) const {
  if (!m_args.is_object() || !m_args.contains(key) || m_args.at(key).is_null()) {
    return std::optional<std::string>{};
  }
  return text(key).map(
      [](std::string value) { return std::optional<std::string>(std::move(value)); });
}

Result<std::optional<std::vector<std::optional<std::string>>>> ArgReader::optional_text_list(
    const char* key) const {
  using List = std::vector<std::optional<std::string>>;
  // The outer optional says whether a list was given, the inner ones whether each element was. An
  // empty array is a given list without elements.
  if (!m_args.is_object() || !m_args.contains(key) || m_args[key].is_null()) {
    return std::optional<List>();
  }
  return read(key, [](const json& value) -> Result<std::optional<List>> {
    if (!value.is_array()) return fail(mismatch(value, "a sequence"));
    List list;
    list.reserve(value.size());
    for (const json& element : value) {
      if (element.is_null()) {
        // A null keeps its place as an empty entry, so positions still match: ["name", null,
        // "qty"] gives three entries with the second one empty.
        list.emplace_back();
      } else if (element.is_string()) {
        list.emplace_back(element.get<std::string>());
      } else {
        return fail(mismatch(element, "a string or null"));
      }
    }
    return std::optional<List>(std::move(list));
  });
}

Result<ItemInput> ArgReader::item(const char* key) const {
  return read(key, read_item);
}

Result<OrderInput> ArgReader::order(const char* key) const {
  return read(key, read_order);
}

Result<BusinessInput> ArgReader::business(const char* key) const {
  return read(key, read_business);
}

// One bad line refuses the whole list. The message names the field but not which line it was. An
// empty array gives an empty list.
Result<std::vector<ReceiveLine>> ArgReader::receive_lines(const char* key) const {
  return read(key, [](const json& value) -> Result<std::vector<ReceiveLine>> {
    if (!value.is_array()) return fail(mismatch(value, "a sequence"));
    std::vector<ReceiveLine> lines;
    lines.reserve(value.size());
    for (const json& element : value) {
      auto line = read_receive_line(element);
      if (!line) return fail(line.error());
      lines.push_back(*line);
    }
    return lines;
  });
}

Result<std::vector<std::int64_t>> ArgReader::integers(const char* key) const {
  return read(key, [](const json& value) -> Result<std::vector<std::int64_t>> {
    if (!value.is_array()) return fail(mismatch(value, "a sequence"));
    std::vector<std::int64_t> numbers;
    numbers.reserve(value.size());
    for (const json& element : value) {
      auto number = read_integer(element);
      if (!number) return fail(number.error());
      numbers.push_back(*number);
    }
    return numbers;
  });
}

Result<std::vector<std::string>> ArgReader::texts(const char* key) const {
  return read(key, [](const json& value) -> Result<std::vector<std::string>> {
    if (!value.is_array()) return fail(mismatch(value, "a sequence"));
    std::vector<std::string> list;
    list.reserve(value.size());
    for (const json& element : value) {
      if (!element.is_string()) return fail(mismatch(element, "a string"));
      list.push_back(element.get<std::string>());
    }
    return list;
  });
}

// Takes no key because it reads several keys from the top level of the arguments. The required
// labels and sheet come first, then the optional ones, each of which keeps the default of
// LabelRequest when not given.
Result<LabelRequest> ArgReader::label_request() const {
  LabelRequest request;
  auto lines = read("labels", [](const json& value) -> Result<std::vector<LabelLine>> {
    if (!value.is_array()) return fail(mismatch(value, "a sequence"));
    std::vector<LabelLine> read_lines;
    read_lines.reserve(value.size());
    for (const json& element : value) {
      auto line = read_label_line(element);
      if (!line) return fail(line.error());
      read_lines.push_back(*line);
    }
    return read_lines;
  });
  if (!lines) return fail(lines.error());
  request.labels = std::move(*lines);
  auto sheet = text("sheet");
  if (!sheet) return fail(sheet.error());
  request.sheet = std::move(*sheet);
  // The optional ones: absent or null keeps the default.
  const auto given = [&](const char* key) {
    // find needs no is_object test here: reading "labels" above has already failed if the
    // arguments are not an object.
    const auto found = m_args.find(key);
    return found != m_args.end() && !found->is_null();
  };
  if (given("skip")) {
    auto skip = integer("skip");
    if (!skip) return fail(skip.error());
    request.skip = *skip;
  }
  if (given("barcode")) {
    auto barcode = text("barcode");
    if (!barcode) return fail(barcode.error());
    // The words are compared exactly, so "QR" is refused. With "auto" request.qr is set to false,
    // with "qr" to true.
    if (*barcode != "auto" && *barcode != "qr") {
      return fail(
          invalid("barcode", "unknown variant `" + *barcode + "`, expected `auto` or `qr`"));
    }
    request.qr = *barcode == "qr";
  }
  if (given("price")) {
    // Reading through operator[] is allowed only because given has just found the key.
    const json& price = m_args["price"];
    if (!price.is_boolean()) return fail(invalid("price", mismatch(price, "a boolean")));
    request.price = price.get<bool>();
  }
  return request;
}

Result<LabelSheetInput> ArgReader::label_sheet(const char* key) const {
  return read(key, read_label_sheet);
}

Result<ReportInput> ArgReader::report(const char* key) const {
  return read(key, read_report);
}

}  // namespace corvantis
