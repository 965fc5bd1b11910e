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

namespace corvantis::commands {

// The page's catalog of a language: {language, texts}, texts mapping each
// English text (with its context before '\u0004', when it has one) to its
// translation, and each counted text's singular to its list of plural forms.
// English's is empty; language is one of interface_languages().
Result<std::string> interface_texts(std::string_view language);
// The same, for the language the store holds (the system's until one is
// chosen), read under the store's lock.
Result<std::string> interface_texts_stored(Store& store);

}  // namespace corvantis::commands
