#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace corvantis {

// The core's words in the interface language: tr(language, "Total") is the
// language's catalog's "Total", or the English when it has none. The
// English must be a literal where it is written, so that tools/i18n/extract
// finds it; values go in afterwards by name ("{n}", fill()).
std::string tr(std::string_view language, std::string_view english);

// A text with a context, for an English word that needs another
// translation there: trc(language, "paper column", "SKU").
std::string trc(std::string_view language, std::string_view context, std::string_view english);

// A counted text: the form the language's rule gives for n.
std::string trn(std::string_view language, std::string_view one, std::string_view other,
                std::uint64_t n);

// Puts a value into a text in place of "{name}" (each time it appears).
std::string fill(std::string text, std::string_view name, std::string_view value);

}  // namespace corvantis
