/*
 * Looks the stored choice up afresh on each call and checks it before use; a database error is
 * returned to the caller, not covered by the system's language.
 */
#include "store/interface_language.hpp"

#include "base/languages.hpp"

namespace corvantis {

Result<std::string> interface_language(sql::Connection& db) {
  auto statement = db.prepare("SELECT language FROM interface_language WHERE id=1");
  if (!statement) return fail(statement.error());
  auto found = statement->step();
  if (!found) return fail(found.error());
  std::string chosen;
  if (*found) {
    auto language = statement->optional_text(0);
    if (!language) return fail(language.error());
    // A NULL language leaves chosen empty, just as a missing row does.
    chosen = std::string(language->value_or(""));
  }
  return is_interface_language(chosen) ? chosen : system_language();
}

}  // namespace corvantis
