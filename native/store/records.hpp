#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace corvantis {

// The answer of a command given the id of an item the store does not hold.
inline constexpr const char* kNoSuchItem = "No such item";

// What the page sends. Missing keys take these defaults.
struct ItemInput {
  std::int64_t id = 0;
  std::string name;
  std::string sku;
  std::string category;
  double quantity = 0;
  double unit_cost = 0;
  double unit_price = 0;
  double low_stock = 0;
  std::string supplier;
  std::string notes;
};

struct ReceiveLine {
  std::int64_t id = 0;
  double qty = 0;
  std::optional<double> cost;
};

struct BusinessInput {
  std::string name;
  std::string email;
  std::string phone;
  std::string address;
  std::string currency;
};

}  // namespace corvantis
