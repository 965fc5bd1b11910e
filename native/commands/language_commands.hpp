#pragma once

#include <string>
#include <string_view>

#include "base/result.hpp"
#include "store/store.hpp"

namespace corvantis::commands {

// The interface language: the one the user chose, kept beside the business
// profile, or while none was chosen (or a restored one is none of ours)
// the one the system asks for (base/languages.hpp). Answers its code.
Result<std::string> get_language(Store& store);

// Keeps the chosen language; language is one of interface_languages().
Result<std::string> save_language(Store& store, std::string_view language);

}  // namespace corvantis::commands
