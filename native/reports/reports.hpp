#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "store/sql.hpp"

// What the stock was worth and earned over time, read from each movement's
// money (schema::kMoneyTables). Days are the user's local calendar days,
// YYYY-MM-DD, both ends included; the store's times are UTC and SQLite's
// 'utc' and 'localtime' turn one into the other by the process's time zone.
// Every answer is JSON; nothing here writes.
namespace corvantis::reports {

// {date, rows: [{id, name, sku, category, quantity, unit_cost, value}],
// total_value, costs_from}: every item whose quantity at the end of that day
// was not zero, with its averaged unit cost as it stood then.
Result<std::string> stock_at(sql::Connection& db, const std::string& date);

// [{date, total_value}]: stock_at's total_value for each day, in the order
// given, from one reading of the movements since the earliest of them; at
// most kMostStockValueDays days.
inline constexpr std::size_t kMostStockValueDays = 1000;
Result<std::string> stock_values(sql::Connection& db, const std::vector<std::string>& dates);

// {rows: [{id, name, sku, category, units, revenue, cost, margin}], totals,
// costs_from}: the sales (movements with a price) of the days from..to.
Result<std::string> sales_report(sql::Connection& db, const std::string& from,
                                 const std::string& to);

// [{id, name, sku, quantity, value, last_sale}]: items in stock with no sale
// on the last `days` days (today one of them), largest value first.
Result<std::string> slow_movers(sql::Connection& db, std::int64_t days);

// {buckets: [{from_days, to_days, quantity, value}], total_value}: the stock
// on hand by how many days ago it came in, the newest receipts taken as the
// ones still there.
Result<std::string> stock_ageing(sql::Connection& db);

}  // namespace corvantis::reports
