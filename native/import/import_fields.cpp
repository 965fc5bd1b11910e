#include "import/import_fields.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/text.hpp"

namespace corvantis::import {

namespace {

struct Alias {
  std::string_view name;  // lower case
  Field field;
};

// Names other than the export's header names, the page's labels and the
// record keys, which the item field table gives.
constexpr Alias kAliases[] = {
    {"code", Field::sku},
    {"item code", Field::sku},
    {"barcode", Field::sku},
    {"qty", Field::quantity},
    {"quantity on hand", Field::quantity},
    {"on hand", Field::quantity},
    {"stock", Field::quantity},
    {"cost", Field::unit_cost},
    {"cost price", Field::unit_cost},
    {"price", Field::unit_price},
    {"sale price", Field::unit_price},
    {"retail price", Field::unit_price},
    {"reorder level", Field::low_stock},
    {"reorder point", Field::low_stock},
    {"min", Field::low_stock},
    {"minimum", Field::low_stock},
    {"vendor", Field::supplier},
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

Result<std::vector<Column>> map_columns(const std::vector<std::string_view>& header) {
  std::vector<Column> columns;
  std::array<bool, kFieldCount> taken{};
  for (std::string_view cell : header) {
    const std::string name = lower_ascii(trim_white_space(cell));
    Column column{std::string(trim_white_space(cell)), std::nullopt};
    const auto take = [&](Field field) {
      if (column.field || taken[static_cast<std::size_t>(field)]) return;
      column.field = field;
      taken[static_cast<std::size_t>(field)] = true;
    };
    for (const ItemFieldInfo& info : kItemFields) {
      if (name == lower_ascii(info.export_header) || name == lower_ascii(info.label) ||
          name == info.key) {
        take(info.field);
      }
    }
    for (const Alias& alias : kAliases) {
      if (alias.name == name) take(alias.field);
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
