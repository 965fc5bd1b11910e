#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/json_writer.hpp"
#include "base/result.hpp"
#include "store/records.hpp"
#include "store/sql.hpp"

// The codes an item is found by: its SKU (by the one SKU rule) and any number
// of barcodes printed on the goods, each meaning a pack of pieces. A code
// identifies one item only.
namespace corvantis::codes {

// The codes as given, trimmed, or the first refusal: an empty code, the same
// code twice, a retail code with a wrong check digit, a pack that is not a
// whole number of at least 1.
Result<std::vector<BarcodeInput>> checked_codes(const std::vector<BarcodeInput>& codes);

// Refuses codes (already checked) that another item has as a barcode or as
// its SKU, and, with check_sku, a SKU that is another item's barcode:
// "Barcode CODE is already on NAME".
Result<void> check_codes_free(sql::Connection& db, std::int64_t item_id, std::string_view sku,
                              const std::vector<BarcodeInput>& codes, bool check_sku);

// Makes the item's barcodes exactly codes, in their order.
Result<void> replace_codes(sql::Connection& db, std::int64_t item_id,
                           const std::vector<BarcodeInput>& codes);

// The item's barcodes in their order.
Result<std::vector<BarcodeInput>> read_codes(sql::Connection& db, std::int64_t item_id);

// Writes the item's barcodes as [{code, pack}] in their order.
Result<void> write_codes(JsonWriter& out, sql::Connection& db, std::int64_t item_id);

// [{id, barcodes: [{code, pack}]}] for each of ids that has barcodes, once,
// in the order of ids.
Result<std::string> write_items_codes(sql::Connection& db, const std::vector<std::int64_t>& ids);

// {id, pack} of the item whose barcode (exactly, once trimmed) or SKU (by
// the SKU rule, pack 1) is code; null when none is.
Result<std::string> find_code(sql::Connection& db, std::string_view code);

}  // namespace corvantis::codes
