#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "language/mo_file.hpp"

namespace corvantis::language {

// The catalogs compiled from po/*.po at build time and carried in the
// program (embedded_catalogs.cpp, generated): one per language but English.
struct EmbeddedCatalog {
  std::string_view language;  // "de", "pt-BR"
  std::span<const std::byte> bytes;
};
std::span<const EmbeddedCatalog> embedded_catalogs();

// The catalog of a language, opened once; nothing for English, for a
// language we do not speak, or for one whose catalog is refused.
const MoFile* catalog(std::string_view language);

}  // namespace corvantis::language
