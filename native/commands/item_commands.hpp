#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/desktop.hpp"
#include "base/result.hpp"
#include "store/records.hpp"
#include "store/store.hpp"

// The handlers of items, stock movements, the business profile and the
// product link. Each answers the JSON text of its result, or the error text
// the page is to see.
namespace corvantis::commands {

// Items.
Result<std::string> list_items(Store& store);
// The list's first rows (in its order), as many as the tallest window shows
// at once: what the page draws at its start while the whole list is still
// on its way.
constexpr int kFirstListRows = 100;
Result<std::string> list_first_items(Store& store);
Result<std::string> get_item(Store& store, std::int64_t id);
Result<std::string> save_item(Store& store, const ItemInput& item);
Result<std::string> delete_item(Store& store, std::int64_t id);
// {id, pack} of the item a scanned or typed code is on, or null.
Result<std::string> find_code(Store& store, std::string_view code);
// The list's rows of the ids given (as list_items writes them), the ids
// that are not in the store, and the store's version:
// {"items": [...], "missing": [ids], "version": N}.
Result<std::string> get_items(Store& store, const std::vector<std::int64_t>& ids);
// The barcodes of those of ids that have some, each id once in the order
// given: [{"id": N, "barcodes": [{code, pack}]}].
Result<std::string> get_barcodes(Store& store, const std::vector<std::int64_t>& ids);
// A number that changes whenever another connection (another process)
// commits to the store; the program's own writes leave it as it is.
Result<std::string> store_version(Store& store);

// Stock movements.
// price: what one unit was sold at, when the movement is a sale.
Result<std::string> adjust_stock(Store& store, std::int64_t id, double change,
                                 const std::string& reason,
                                 std::optional<double> price = std::nullopt);
Result<std::string> receive_stock(Store& store, const std::vector<ReceiveLine>& lines,
                                  const std::string& reference);
Result<std::string> get_log(Store& store, std::int64_t id);

// Business profile.
Result<std::string> get_business(Store& store);
Result<std::string> save_business(Store& store, const BusinessInput& business);
Result<std::string> save_logo(Store& store, const std::string& logo);
Result<std::string> remove_logo(Store& store);

// The desktop.
Result<std::string> open_url(Desktop& desktop, const std::string& url);

}  // namespace corvantis::commands
