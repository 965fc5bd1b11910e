#pragma once

#include <string>

#include "base/desktop.hpp"
#include "base/result.hpp"
#include "store/store.hpp"

// The backups' commands: the list, making, restoring and deleting a backup,
// a copy saved elsewhere and a restore from any file.
namespace corvantis::commands {

Result<std::string> list_backups(Store& store);
Result<std::string> create_backup(Store& store);
Result<std::string> restore_backup(Store& store, const std::string& name);
Result<std::string> delete_backup(Store& store, const std::string& name);
Result<std::string> save_backup_copy(Store& store, Desktop& desktop);
Result<std::string> restore_backup_file(Store& store, Desktop& desktop);

// A restore from a file in two steps, so the page can ask first: the open
// dialog, then the chosen file checked read-only and its facts answered
// ({file_name, created (UTC, the file's last change), items, movements}, or
// null when cancelled); the store keeps the path for the following
// restore_chosen_file, which restores exactly that file and forgets it.
Result<std::string> choose_backup_file(Store& store, Desktop& desktop);
Result<std::string> restore_chosen_file(Store& store);
// The answer was no: the kept path is forgotten.
Result<std::string> forget_chosen_file(Store& store);

}  // namespace corvantis::commands
