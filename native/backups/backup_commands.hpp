#pragma once

#include <string>
#include <string_view>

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

// Where the backups are kept and for how long: {folder (the path), daily_kept,
// weeks_kept, safety_days}, the retention rules' figures.
Result<std::string> backup_place(Store& store);
// Opens the backups folder in the desktop's file manager; the folder is made
// first when no backup has been made yet.
Result<std::string> open_backup_folder(Store& store, Desktop& desktop);
// The file: address of an absolute path: every byte but the unreserved ones
// and the separators written as %XX, so spaces and letters beyond ASCII in a
// folder's name reach the file manager unchanged.
std::string file_address(std::string_view path);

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
