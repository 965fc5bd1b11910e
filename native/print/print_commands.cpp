#include "print/print_commands.hpp"

#include "print/letterhead.hpp"
#include "print/pdf.hpp"
#include "print/report_document.hpp"

namespace corvantis::commands {

Result<std::string> print_report(Store& store, Desktop& desktop, const ReportInput& report) {
  auto letterhead = store.locked(read_letterhead);
  if (!letterhead) return fail(letterhead.error());
  const ReportDocument document(report, letterhead->name, letterhead->logo_png, {},
                                letterhead->language);
  return print_document(desktop, document);
}

}  // namespace corvantis::commands
