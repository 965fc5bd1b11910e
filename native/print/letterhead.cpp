#include "print/letterhead.hpp"

#include "print/report_document.hpp"
#include "store/interface_language.hpp"
#include "store/row_reader.hpp"

namespace corvantis {

Result<Letterhead> read_letterhead(sql::Connection& db) {
  auto statement =
      db.prepare("SELECT name, logo, email, currency, phone, address FROM business WHERE id=1");
  if (!statement) return fail(statement.error());
  auto found = statement->step();
  if (!found) return fail(found.error());
  if (!*found) {
    Letterhead none;
    auto language = interface_language(db);
    if (!language) return fail(language.error());
    none.language = std::move(*language);
    return none;
  }
  RowReader row(*statement);
  Letterhead read{std::string(row.text(0)),
                  png_of_data_url(row.text(1)),
                  std::string(row.text(2)),
                  std::string(row.optional_text(3).value_or("USD")),
                  std::string(row.optional_text(4).value_or("")),
                  std::string(row.optional_text(5).value_or(""))};
  if (!row.ok()) return fail(row.error());
  auto language = interface_language(db);
  if (!language) return fail(language.error());
  read.language = std::move(*language);
  return read;
}

}  // namespace corvantis
