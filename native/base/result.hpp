#pragma once

#include <string>
#include <utility>

#include <tl/expected.hpp>

namespace corvantis {

// Errors travel as values: the text is exactly what the page is shown.
// One alias, so that moving to std::expected later is a one-line change.
template <class T>
using Result = tl::expected<T, std::string>;

inline tl::unexpected<std::string> fail(std::string text) {
  return tl::unexpected<std::string>(std::move(text));
}

}  // namespace corvantis
