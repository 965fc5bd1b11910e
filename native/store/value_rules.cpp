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

}  // namespace corvantis::schema
