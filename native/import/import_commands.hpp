#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/desktop.hpp"
#include "base/result.hpp"
#include "import/import.hpp"
#include "store/store.hpp"

// Import from CSV: choosing the file, its preview, and the import itself.
namespace corvantis::commands {

// An open dialog for a CSV file, then the file read as text: null when
// cancelled, else { file_name, encoding, text }.
Result<std::string> choose_import_file(Desktop& desktop);
// The plan for text, written nothing: counts, columns, errors, a sample and
// the plan's fingerprint. The choices are the user's columns, whether rows
// update their namesakes, and whether quantities are taken for new items
// only (remembered with the columns by the import).
Result<std::string> preview_import(Store& store, std::string_view text,
                                   const std::string& file_name,
                                   const import::Choices& choices = {});
// Plans and writes in one write transaction after the "before import"
// backup. With the fingerprint of a preview, writes only the plan that
// preview showed: a store changed since fails the import, writing nothing.
Result<std::string> import_csv(Store& store, std::string_view text, const std::string& file_name,
                               const import::Choices& choices = {},
                               const std::optional<std::string>& fingerprint = std::nullopt);

}  // namespace corvantis::commands
