#include "import/import_fields.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/text.hpp"

namespace corvantis::import {

namespace {

constexpr std::array<std::string_view, kFieldCount> kKeys = {"name",      "sku",       "category",
                                                             "quantity",  "unit_cost", "unit_price",
                                                             "low_stock", "supplier",  "notes"};

struct Alias {
  std::string_view name;  // lower case
  Field field;
};

// The export's header names first, then the other common ones and the
// record keys themselves.
constexpr Alias kAliases[] = {
    {"name", Field::name},
    {"sku", Field::sku},
    {"code", Field::sku},
    {"item code", Field::sku},
    {"barcode", Field::sku},
    {"category", Field::category},
    {"quantity", Field::quantity},
    {"qty", Field::quantity},
    {"quantity on hand", Field::quantity},
    {"on hand", Field::quantity},
    {"stock", Field::quantity},
    {"unit cost", Field::unit_cost},
    {"unit_cost", Field::unit_cost},
    {"cost", Field::unit_cost},
    {"cost price", Field::unit_cost},
    {"unit price", Field::unit_price},
    {"unit_price", Field::unit_price},
    {"price", Field::unit_price},
    {"sell price", Field::unit_price},
    {"sale price", Field::unit_price},
    {"retail price", Field::unit_price},
    {"low stock at", Field::low_stock},
    {"low_stock", Field::low_stock},
    {"reorder level", Field::low_stock},
    {"reorder point", Field::low_stock},
    {"min", Field::low_stock},
    {"minimum", Field::low_stock},
    {"low-stock alert at", Field::low_stock},
    {"supplier", Field::supplier},
    {"vendor", Field::supplier},
    {"notes", Field::notes},
};

// Names that stand for the name only when no column is called Name.
constexpr std::string_view kNameStandIns[] = {"item", "product", "description"};

// The page's 15 currency symbols, longest first so "R$" is not read as "R".
constexpr std::string_view kSymbols[] = {"GH\u20B5", "MX$",    "KSh",    "CFA",    "C$",
                                         "A$",       "R$",     "$",      "\u20AC", "\u00A3",
                                         "\u20A6",   "\u20B9", "\u00A5", "\u20B1", "R"};

std::string lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool take_sign(std::string_view& text, bool& negative) {
  if (text.empty() || (text.front() != '-' && text.front() != '+')) return false;
  negative = text.front() == '-';
  text.remove_prefix(1);
  return true;
}

// digits [point digits] or point digits, with one point (or comma).
bool is_plain_decimal(std::string_view text, bool decimal_comma, std::string& out) {
  bool digits = false;
  bool point = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      digits = true;
      out += c;
    } else if ((c == '.' || (decimal_comma && c == ',')) && !point) {
      point = true;
      out += '.';
    } else {
      return false;
    }
  }
  return digits;
}

std::string shown_cell(std::string_view cell) {
  constexpr std::size_t kShown = 40;
  if (cell.size() <= kShown) return std::string(cell);
  // Cut at a character boundary.
  std::size_t end = kShown;
  while (end > 0 && (static_cast<unsigned char>(cell[end]) & 0xC0) == 0x80) --end;
  return std::string(cell.substr(0, end)) + "\u2026";
}

}  // namespace

std::string_view field_key(Field field) {
  return kKeys[static_cast<std::size_t>(field)];
}

bool is_number_field(Field field) {
  return field == Field::quantity || field == Field::unit_cost || field == Field::unit_price ||
         field == Field::low_stock;
}

Result<std::vector<Column>> map_columns(const std::vector<std::string_view>& header) {
  std::vector<Column> columns;
  std::array<bool, kFieldCount> taken{};
  for (std::string_view cell : header) {
    const std::string name = lower_ascii(trim_white_space(cell));
    Column column{std::string(trim_white_space(cell)), std::nullopt};
    for (const Alias& alias : kAliases) {
      if (alias.name == name && !taken[static_cast<std::size_t>(alias.field)]) {
        column.field = alias.field;
        taken[static_cast<std::size_t>(alias.field)] = true;
        break;
      }
    }
    columns.push_back(std::move(column));
  }
  if (!taken[static_cast<std::size_t>(Field::name)]) {
    for (Column& column : columns) {
      const std::string name = lower_ascii(column.header);
      if (!column.field && std::find(std::begin(kNameStandIns), std::end(kNameStandIns), name) !=
                               std::end(kNameStandIns)) {
        column.field = Field::name;
        taken[static_cast<std::size_t>(Field::name)] = true;
        break;
      }
    }
  }
  if (!taken[static_cast<std::size_t>(Field::name)]) return fail("The file has no Name column");
  return columns;
}

Result<std::optional<double>> read_number(std::string_view cell, std::string_view column,
                                          bool decimal_comma) {
  std::string_view text = trim_white_space(cell);
  if (text.empty()) return std::optional<double>();
  const auto refuse = [&](std::string_view why) {
    return fail(std::string(column) + " \"" + shown_cell(cell) + "\" " + std::string(why));
  };

  // [sign] [symbol [spaces]] [sign] decimal, with at most one sign.
  bool negative = false;
  bool signed_before = take_sign(text, negative);
  for (std::string_view symbol : kSymbols) {
    if (text.starts_with(symbol)) {
      text.remove_prefix(symbol.size());
      text = trim_white_space(text);
      break;
    }
  }
  if (!signed_before) take_sign(text, negative);

  std::string digits;
  if (!is_plain_decimal(text, decimal_comma, digits)) return refuse("is not a number");
  double value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value,
                                            std::chars_format::fixed);
  if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value)) {
    return refuse("is out of range");
  }
  return std::optional<double>(negative ? -value : value);
}

}  // namespace corvantis::import
