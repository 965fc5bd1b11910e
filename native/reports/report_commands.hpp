#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "store/store.hpp"

// The reports of money over time (reports.hpp): each reads the store under
// its lock and changes nothing.
namespace corvantis::commands {

Result<std::string> stock_at(Store& store, const std::string& date);
Result<std::string> stock_values(Store& store, const std::vector<std::string>& dates);
Result<std::string> sales_report(Store& store, const std::string& from, const std::string& to);
Result<std::string> slow_movers(Store& store, std::int64_t days);
Result<std::string> stock_ageing(Store& store);

}  // namespace corvantis::commands
