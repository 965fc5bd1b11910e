#include <nlohmann/json.hpp>

#include "base/json_writer.hpp"
#include "commands/language_commands.hpp"
#include "language/catalogs.hpp"
#include "store/interface_language.hpp"

namespace corvantis::commands {

Result<std::string> get_language(Store& store) {
  auto language = store.locked(
      [](sql::Connection& db) -> Result<std::string> { return interface_language(db); });
  if (!language) return fail(language.error());
  return json_string(*language);
}

Result<std::string> save_language(Store& store, std::string_view language) {
  return store.locked([&](sql::Connection& db) -> Result<std::string> {
    auto statement =
        db.prepare("INSERT OR REPLACE INTO interface_language (id,language) VALUES (1,?1)");
    if (!statement) return fail(statement.error());
    statement->bind(1, language);
    if (auto done = statement->run(); !done) return fail(done.error());
    return std::string(kJsonNull);
  });
}

Result<std::string> interface_texts(std::string_view language) {
  nlohmann::json texts = nlohmann::json::object();
  if (const language::MoFile* catalog = language::catalog(language)) {
    catalog->each([&](std::string_view original, std::string_view translation, bool counted) {
      auto& entry = texts[std::string(original)];
      if (!counted) {
        entry = std::string(translation);
        return;
      }
      entry = nlohmann::json::array();
      for (std::string_view rest = translation;;) {
        const auto end = rest.find('\0');
        entry.push_back(std::string(rest.substr(0, end)));
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
      }
    });
  }
  const nlohmann::json answer = {{"language", language}, {"texts", std::move(texts)}};
  return answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

Result<std::string> interface_texts_stored(Store& store) {
  auto language = store.locked(
      [](sql::Connection& db) -> Result<std::string> { return interface_language(db); });
  if (!language) return fail(language.error());
  return interface_texts(*language);
}

}  // namespace corvantis::commands
