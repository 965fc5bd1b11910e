#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/desktop.hpp"
#include "base/result.hpp"
#include "store/records.hpp"
#include "store/store.hpp"

// The command handlers. Each answers the JSON text of its result, or the
// error text the page is to see.
namespace corvantis::commands {

// Items.
Result<std::string> list_items(Store& store);
Result<std::string> get_item(Store& store, std::int64_t id);
Result<std::string> save_item(Store& store, const ItemInput& item);
Result<std::string> delete_item(Store& store, std::int64_t id);

// Stock movements.
Result<std::string> adjust_stock(Store& store, std::int64_t id, double change,
                                 const std::string& reason);
Result<std::string> receive_stock(Store& store, const std::vector<ReceiveLine>& lines,
                                  const std::string& reference);
Result<std::string> get_log(Store& store, std::int64_t id);

// Business profile.
Result<std::string> get_business(Store& store);
Result<std::string> save_business(Store& store, const BusinessInput& business);
Result<std::string> save_logo(Store& store, const std::string& logo);
Result<std::string> remove_logo(Store& store);

// Export and the desktop.
Result<std::string> export_csv(Store& store, Desktop& desktop);
Result<std::string> open_url(Desktop& desktop, const std::string& url);

// Stock count (count.cpp): the draft and its apply.
Result<std::string> get_count(Store& store);
Result<std::string> set_count(Store& store, std::int64_t id, double counted);
Result<std::string> remove_count_line(Store& store, std::int64_t id);
Result<std::string> discard_count(Store& store);
Result<std::string> apply_count(Store& store, const std::string& reference);

// Backups.
Result<std::string> list_backups(Store& store);
Result<std::string> create_backup(Store& store);
Result<std::string> restore_backup(Store& store, const std::string& name);
Result<std::string> delete_backup(Store& store, const std::string& name);
Result<std::string> save_backup_copy(Store& store, Desktop& desktop);
Result<std::string> restore_backup_file(Store& store, Desktop& desktop);

// Import from CSV (import_commands.cpp).
// An open dialog for a CSV file, then the file read as text: null when
// cancelled, else { file_name, encoding, text }.
Result<std::string> choose_import_file(Desktop& desktop);
Result<std::string> preview_import(Store& store, std::string_view text,
                                   const std::string& file_name);
Result<std::string> import_csv(Store& store, std::string_view text, const std::string& file_name);

}  // namespace corvantis::commands
