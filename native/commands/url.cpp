#include <algorithm>
#include <cctype>

#include "base/json_writer.hpp"
#include "commands/item_commands.hpp"

namespace corvantis::commands {

namespace {

bool starts_with_scheme(std::string_view url, std::string_view scheme) {
  return url.size() > scheme.size() &&
         std::equal(scheme.begin(), scheme.end(), url.begin(), [](char a, char b) {
           return a == std::tolower(static_cast<unsigned char>(b));
         });
}

}  // namespace

// Only web addresses are handed on: any other scheme (file:, custom handlers)
// could make the desktop open local files or launch programs.
Result<std::string> open_url(Desktop& desktop, const std::string& url) {
  if (!starts_with_scheme(url, "http:") && !starts_with_scheme(url, "https:")) {
    return fail("only http and https addresses can be opened");
  }
  if (auto opened = desktop.open_url(url); !opened) return fail(opened.error());
  return std::string(kJsonNull);
}

}  // namespace corvantis::commands
