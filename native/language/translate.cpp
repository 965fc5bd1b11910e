#include "language/translate.hpp"

#include "language/catalogs.hpp"
#include "language/plural_rules.hpp"

namespace corvantis {

std::string tr(std::string_view language, std::string_view english) {
  if (const language::MoFile* catalog = language::catalog(language)) {
    if (auto found = catalog->find(english); found && !found->empty()) return std::string(*found);
  }
  return std::string(english);
}

std::string trc(std::string_view language, std::string_view context, std::string_view english) {
  if (const language::MoFile* catalog = language::catalog(language)) {
    if (auto found = catalog->find(context, english); found && !found->empty()) {
      return std::string(*found);
    }
  }
  return std::string(english);
}

std::string trn(std::string_view language, std::string_view one, std::string_view other,
                std::uint64_t n) {
  const std::size_t form = language::plural_rule(language).form(n);
  if (const language::MoFile* catalog = language::catalog(language)) {
    if (auto found = catalog->plural(one, form); found && !found->empty()) {
      return std::string(*found);
    }
  }
  return std::string(n == 1 ? one : other);
}

std::string fill(std::string text, std::string_view name, std::string_view value) {
  const std::string mark = "{" + std::string(name) + "}";
  for (auto at = text.find(mark); at != std::string::npos;
       at = text.find(mark, at + value.size())) {
    text.replace(at, mark.size(), value);
  }
  return text;
}

}  // namespace corvantis
