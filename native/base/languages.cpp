#include "base/languages.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace corvantis {

namespace {

constexpr std::array<std::string_view, 7> kLanguages{"en", "de", "fr", "es", "it", "nl", "pt-BR"};

// One entry of a locale name ("pt_BR.UTF-8@euro") as one of ours, or empty.
std::string_view ours(std::string_view entry) {
  entry = entry.substr(0, entry.find_first_of(".@"));
  const std::string_view language = entry.substr(0, entry.find_first_of("_-"));
  const std::string_view territory =
      language.size() < entry.size() ? entry.substr(language.size() + 1) : std::string_view();
  if (language == "pt") return territory == "BR" ? kLanguages[6] : std::string_view();
  for (std::string_view known : kLanguages) {
    if (known == language) return known;
  }
  return {};
}

}  // namespace

std::span<const std::string_view> interface_languages() {
  return kLanguages;
}

bool is_interface_language(std::string_view language) {
  return std::find(kLanguages.begin(), kLanguages.end(), language) != kLanguages.end();
}

std::string language_of_system(const std::function<std::string(const char*)>& variable) {
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const std::string value = variable(name);
    if (value.empty()) continue;
    std::string_view rest(value);
    while (!rest.empty()) {
      const std::size_t colon = rest.find(':');
      const std::string_view found = ours(rest.substr(0, colon));
      if (!found.empty()) return std::string(found);
      rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
    // LANGUAGE is a list of wishes the locale variables may still answer;
    // the first locale variable set is the locale itself.
    if (std::string_view(name) != "LANGUAGE") break;
  }
  return "en";
}

std::string day_text(std::string_view day, std::string_view language) {
  const bool is_day = day.size() == 10 && day[4] == '-' && day[7] == '-';
  if (!is_day || language == "en" || !is_interface_language(language)) return std::string(day);
  const std::string_view mark = language == "de" ? "." : language == "nl" ? "-" : "/";
  std::string out(day.substr(8, 2));
  out.append(mark).append(day.substr(5, 2)).append(mark).append(day.substr(0, 4));
  return out;
}

std::string system_language() {
  return language_of_system([](const char* name) {
    const char* value = std::getenv(name);
    return std::string(value ? value : "");
  });
}

}  // namespace corvantis
