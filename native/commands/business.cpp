/*
 * Reads and updates the business details, which are kept in the single row of the business table
 * with id 1. Both directions run inside store.locked, and the three updates share update_business
 * and answer with JSON null. The logo is saved and removed on its own, so saving the other details
 * leaves it as it is.
 */
#include "base/json_writer.hpp"
#include "base/text.hpp"
#include "commands/item_commands.hpp"
#include "store/row_reader.hpp"

namespace corvantis::commands {

namespace {

// Runs one statement with the given text parameters bound as ?1, ?2, …
Result<std::string> update_business(Store& store, const char* text,
                                    std::initializer_list<std::string_view> parameters) {
  return store.locked([&](sql::Connection& db) -> Result<std::string> {
    auto statement = db.prepare(text);
    if (!statement) return fail(statement.error());
    int index = 1;
    // The parameters are bound by position, so their order in the list must match ?1, ?2 and so on
    // in the statement.
    for (std::string_view parameter : parameters) statement->bind(index++, parameter);
    if (auto done = statement->run(); !done) return fail(done.error());
    return std::string(kJsonNull);
  });
}

}  // namespace

Result<std::string> get_business(Store& store) {
  return store.locked([](sql::Connection& db) -> Result<std::string> {
    auto statement =
        db.prepare("SELECT name,email,phone,address,logo,currency FROM business WHERE id=1");
    if (!statement) return fail(statement.error());
    // The column numbers below follow the order of the SELECT list; a column added in the middle
    // shifts those after it.
    return json_of_first_row(*statement, [](JsonWriter& out, RowReader& row) {
      out.begin_object();
      out.key("name").value(row.text(0));
      out.key("email").value(row.text(1));
      out.key("phone").value(row.text(2));
      out.key("address").value(row.text(3));
      out.key("logo").value(row.text(4));
      // A currency that is NULL in the row is given out as USD.
      out.key("currency").value(row.optional_text(5).value_or("USD"));
      out.end_object();
    });
  });
}

Result<std::string> save_business(Store& store, const BusinessInput& business) {
  // Both arms are views: mixing "USD" with the std::string would make the
  // conditional a temporary string that dies before the view is used.
  const std::string_view currency =
      is_blank(business.currency) ? std::string_view("USD") : std::string_view(business.currency);
  return update_business(
      store, "UPDATE business SET name=?1,email=?2,phone=?3,address=?4,currency=?5 WHERE id=1",
      {business.name, business.email, business.phone, business.address, currency});
}

Result<std::string> save_logo(Store& store, const std::string& logo) {
  return update_business(store, "UPDATE business SET logo=?1 WHERE id=1", {logo});
}

// Needs no parameters, so the list is empty and nothing is bound.
Result<std::string> remove_logo(Store& store) {
  return update_business(store, "UPDATE business SET logo=NULL WHERE id=1", {});
}

}  // namespace corvantis::commands
