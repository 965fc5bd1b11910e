#pragma once

#include <cstdint>
#include <string_view>

namespace corvantis::language {

// Which plural form a count takes in a language, the one table of rules:
// each language's .po file declares the same rule in its Plural-Forms header
// (a test holds them together), and the page's i18n.js follows it too.
struct PluralRule {
  std::string_view language;
  // The Plural-Forms header's value, as gettext writes it.
  std::string_view header;
  std::size_t (*form)(std::uint64_t n);
};

// The rule of one of the interface's languages; English's for any other.
const PluralRule& plural_rule(std::string_view language);

}  // namespace corvantis::language
