#pragma once

#include <string>

#include "base/result.hpp"
#include "store/sql.hpp"

namespace corvantis {

// What of the business profile goes on paper.
struct Letterhead {
  std::string name;
  std::string logo_png;  // the logo's PNG bytes, or empty
  std::string email;
  std::string currency = "USD";
  std::string phone;
  std::string address;  // as typed, line breaks kept
  // The interface language (store/interface_language.hpp): the paper's own
  // words are in it, its figures in its region's way.
  std::string language = "en";
};

Result<Letterhead> read_letterhead(sql::Connection& db);

}  // namespace corvantis
