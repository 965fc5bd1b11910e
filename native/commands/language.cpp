#include "base/json_writer.hpp"
#include "commands/language_commands.hpp"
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

}  // namespace corvantis::commands
