#include "base/json_writer.hpp"
#include "base/languages.hpp"
#include "commands/language_commands.hpp"

namespace corvantis::commands {

Result<std::string> get_language(Store& store) {
  auto chosen = store.locked([](sql::Connection& db) -> Result<std::string> {
    auto statement = db.prepare("SELECT language FROM interface_language WHERE id=1");
    if (!statement) return fail(statement.error());
    auto found = statement->step();
    if (!found) return fail(found.error());
    if (!*found) return std::string();
    auto language = statement->optional_text(0);
    if (!language) return fail(language.error());
    return std::string(language->value_or(""));
  });
  if (!chosen) return fail(chosen.error());
  return json_string(is_interface_language(*chosen) ? *chosen : system_language());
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

}  // namespace corvantis::commands
