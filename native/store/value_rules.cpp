#include "store/value_rules.hpp"

#include <cmath>
#include <cstdio>

namespace corvantis::schema {

namespace {

// A double written so that SQLite reads back the very same double.
std::string sql_number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

}  // namespace

bool ValueRule::allows(double value) const {
  if (!std::isfinite(value)) return false;
  if (above_low ? !(value > low) : !(value >= low)) return false;
  return value <= high;
}

bool ValueRule::allows(std::string_view text) const {
  if (texts.empty()) return true;
  for (const char* allowed : texts) {
    if (text == allowed) return true;
  }
  return false;
}

std::string ValueRule::sql(const std::string& value) const {
  std::string condition;
  if (!texts.empty()) {
    condition = value + " IN (";
    for (std::size_t i = 0; i < texts.size(); ++i) {
      if (i > 0) condition += ',';
      // The program's own texts, which hold no quote.
      condition += std::string("'") + texts[i] + "'";
    }
    condition += ')';
  } else {
    condition = value + (above_low ? " > " : " >= ") + sql_number(low) + " AND " + value +
                " <= " + sql_number(high);
  }
  return "(" + value + " IS NULL OR (" + condition + "))";
}

namespace {

// A label sheet's labels may be a little over the page's edge: sizes typed in
// millimetres to two places leave rounding behind.
constexpr double kSheetSlack = 0.01;

bool pitch_allows(const SheetAxis& axis) {
  return axis.count <= 1 || axis.pitch >= axis.label;
}

std::string pitch_sql(const SheetAxisColumns& c) {
  const std::string count = std::string("\"") + c.count + "\"";
  const std::string pitch = std::string("\"") + c.pitch + "\"";
  const std::string label = std::string("\"") + c.label + "\"";
  return "(" + count + " IS NULL OR " + pitch + " IS NULL OR " + label + " IS NULL OR " + count +
         " <= 1 OR " + pitch + " >= " + label + ")";
}

bool fit_allows(const SheetAxis& axis) {
  return axis.offset + (axis.count - 1) * axis.pitch + axis.label <= axis.page + kSheetSlack;
}

std::string fit_sql(const SheetAxisColumns& c) {
  const auto q = [](const char* name) { return std::string("\"") + name + "\""; };
  std::string any_null;
  for (const char* name : {c.offset, c.count, c.pitch, c.label, c.page}) {
    any_null += q(name) + " IS NULL OR ";
  }
  return "(" + any_null + q(c.offset) + " + (" + q(c.count) + " - 1) * " + q(c.pitch) + " + " +
         q(c.label) + " <= " + q(c.page) + " + " + sql_number(kSheetSlack) + ")";
}

}  // namespace

const RowRule kLabelPitch{"The pitch must be at least the label's size, or labels would overlap",
                          pitch_allows, pitch_sql};
const RowRule kLabelsFit{"The labels do not fit on the page", fit_allows, fit_sql};

}  // namespace corvantis::schema
