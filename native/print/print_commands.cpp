#include "print/print_commands.hpp"

#include "print/pdf.hpp"
#include "print/report_document.hpp"
#include "store/row_reader.hpp"

namespace corvantis::commands {

Result<std::string> print_report(Store& store, Desktop& desktop, const ReportInput& report) {
  struct Business {
    std::string name;
    std::string logo;
  };
  auto business = store.locked([](sql::Connection& db) -> Result<Business> {
    auto statement = db.prepare("SELECT name,logo FROM business WHERE id=1");
    if (!statement) return fail(statement.error());
    auto found = statement->step();
    if (!found) return fail(found.error());
    if (!*found) return Business{};
    RowReader row(*statement);
    Business read{std::string(row.text(0)), png_of_data_url(row.text(1))};
    if (!row.ok()) return fail(row.error());
    return read;
  });
  if (!business) return fail(business.error());
  const ReportDocument document(report, business->name, business->logo);
  return print_document(desktop, document);
}

}  // namespace corvantis::commands
