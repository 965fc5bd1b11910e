#pragma once

#include <string>

#include "base/result.hpp"
#include "store/sql.hpp"

namespace corvantis {

// The interface language: the one the user chose (interface_language, row
// 1), or while none was chosen (or a restored one is none of ours) the one
// the system asks for (base/languages.hpp). Paper is written in its region's
// forms as the screen is.
Result<std::string> interface_language(sql::Connection& db);

}  // namespace corvantis
