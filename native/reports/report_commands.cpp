/*
 * Passes each report to Store::locked as a lambda, which runs before the call returns, so
 * capturing arguments by reference is enough.
 */
#include "reports/report_commands.hpp"

#include "reports/reports.hpp"

namespace corvantis::commands {

Result<std::string> stock_at(Store& store, const std::string& date) {
  return store.locked([&](sql::Connection& db) { return reports::stock_at(db, date); });
}

// One lock spans all the dates; an empty list gives an empty JSON array.
Result<std::string> stock_values(Store& store, const std::vector<std::string>& dates) {
  return store.locked([&](sql::Connection& db) { return reports::stock_values(db, dates); });
}

Result<std::string> sales_report(Store& store, const std::string& from, const std::string& to) {
  return store.locked([&](sql::Connection& db) { return reports::sales_report(db, from, to); });
}

// Today counts as a day: 7 reaches back six days before today.
Result<std::string> slow_movers(Store& store, std::int64_t days) {
  return store.locked([&](sql::Connection& db) { return reports::slow_movers(db, days); });
}

Result<std::string> stock_ageing(Store& store) {
  return store.locked([](sql::Connection& db) { return reports::stock_ageing(db); });
}

}  // namespace corvantis::commands
