#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace corvantis {

// The languages the interface speaks, each with the region whose numbers,
// money and dates go with it: "en", "de", "fr", "es", "it", "nl", "pt-BR".
std::span<const std::string_view> interface_languages();

bool is_interface_language(std::string_view language);

// The interface language the system asks for, read as gettext reads it:
// the first of LANGUAGE, LC_ALL, LC_MESSAGES and LANG that is set and not
// empty, each of its colon-separated entries in turn ("de_AT.UTF-8@euro" is
// German, "pt_BR" Brazilian Portuguese, "pt_PT" none of ours); English when
// none is one of ours. variable answers an environment variable's value
// (empty when unset).
std::string language_of_system(const std::function<std::string(const char*)>& variable);

// The same, from this process's environment.
std::string system_language();

// A day "YYYY-MM-DD" as the language's region writes it, as the page does
// (CLDR's numeric form): "10.03.2026" in German, "10/03/2026" in French,
// Spanish, Italian and Brazilian Portuguese, "10-03-2026" in Dutch; English
// and anything that is no such day as it is.
std::string day_text(std::string_view day, std::string_view language);

}  // namespace corvantis
