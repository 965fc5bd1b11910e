#include "language/catalogs.hpp"

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace corvantis::language {

const MoFile* catalog(std::string_view language) {
  // Opened on first use: start-up need not pay for a language it never shows.
  static std::mutex lock;
  static std::map<std::string, std::optional<MoFile>, std::less<>> opened;
  const std::scoped_lock guard(lock);
  if (auto found = opened.find(language); found != opened.end()) {
    return found->second ? &*found->second : nullptr;
  }
  std::optional<MoFile> file;
  for (const EmbeddedCatalog& embedded : embedded_catalogs()) {
    if (embedded.language != language) continue;
    if (auto read = MoFile::open(embedded.bytes)) file.emplace(*read);
  }
  auto& entry = opened.emplace(std::string(language), std::move(file)).first->second;
  return entry ? &*entry : nullptr;
}

}  // namespace corvantis::language
