#include "language/plural_rules.hpp"

#include <array>

namespace corvantis::language {

namespace {

// "1 item", "0 items".
std::size_t one_or_other(std::uint64_t n) {
  return n == 1 ? 0 : 1;
}
// French and Brazilian Portuguese count 0 as one: "0 article".
std::size_t up_to_one_or_other(std::uint64_t n) {
  return n > 1 ? 1 : 0;
}

constexpr std::string_view kOneOrOther = "nplurals=2; plural=(n != 1);";
constexpr std::string_view kUpToOneOrOther = "nplurals=2; plural=(n > 1);";

constexpr std::array<PluralRule, 7> kRules{{
    {"en", kOneOrOther, one_or_other},
    {"de", kOneOrOther, one_or_other},
    {"fr", kUpToOneOrOther, up_to_one_or_other},
    {"es", kOneOrOther, one_or_other},
    {"it", kOneOrOther, one_or_other},
    {"nl", kOneOrOther, one_or_other},
    {"pt-BR", kUpToOneOrOther, up_to_one_or_other},
}};

}  // namespace

const PluralRule& plural_rule(std::string_view language) {
  for (const PluralRule& rule : kRules) {
    if (rule.language == language) return rule;
  }
  return kRules[0];
}

}  // namespace corvantis::language
