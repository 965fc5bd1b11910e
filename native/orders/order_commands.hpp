#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/desktop.hpp"
#include "base/result.hpp"
#include "store/records.hpp"
#include "store/store.hpp"

// Purchase orders: what the page asks of them. Answers are JSON texts.
namespace corvantis::commands {

Result<std::string> suggest_orders(Store& store);
// The order's id.
Result<std::string> save_order(Store& store, const OrderInput& order);
Result<std::string> list_orders(Store& store);
// {id, number, supplier, note, status, created_at, sent_at, total,
//  lines: [{id, name, sku, ordered, received, unit_cost}]}
Result<std::string> get_order(Store& store, std::int64_t id);
Result<std::string> mark_order_sent(Store& store, std::int64_t id);
Result<std::string> cancel_order(Store& store, std::int64_t id);
// The number of lines booked.
Result<std::string> receive_order(Store& store, std::int64_t id,
                                  const std::vector<ReceiveLine>& lines,
                                  const std::string& reference);

// The save dialog ("PO-0007.pdf"), then the order as PDF: the path, or null
// when cancelled.
Result<std::string> save_order_pdf(Store& store, Desktop& desktop, std::int64_t id);
// The print dialog for the order: "printed" or "cancelled".
Result<std::string> print_order(Store& store, Desktop& desktop, std::int64_t id);
// The save dialog ("PO-0007.csv"), then the order's lines as CSV: the path,
// or null when cancelled.
Result<std::string> export_order_csv(Store& store, Desktop& desktop, std::int64_t id);

}  // namespace corvantis::commands
