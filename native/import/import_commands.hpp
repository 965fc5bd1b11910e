#pragma once

#include <string>
#include <string_view>

#include "base/desktop.hpp"
#include "base/result.hpp"
#include "store/store.hpp"

// Import from CSV: choosing the file, its preview, and the import itself.
namespace corvantis::commands {

// An open dialog for a CSV file, then the file read as text: null when
// cancelled, else { file_name, encoding, text }.
Result<std::string> choose_import_file(Desktop& desktop);
Result<std::string> preview_import(Store& store, std::string_view text,
                                   const std::string& file_name);
Result<std::string> import_csv(Store& store, std::string_view text, const std::string& file_name);

}  // namespace corvantis::commands
