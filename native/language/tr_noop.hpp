#pragma once

namespace corvantis {

// Marks an English text that is translated later, where it is shown (a file
// type's name, translated by the window's file dialog; a fixed error text
// kept in a constant, shown translated by the page): tools/i18n/extract
// finds it here. The text itself.
constexpr const char* tr_noop(const char* english) {
  return english;
}

}  // namespace corvantis
