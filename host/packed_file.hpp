#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace corvantis::host {

// One file carried inside the program, Brotli-compressed at build time by
// tools/pack_assets; the generated tables are arrays of these.
struct PackedFile {
  std::string_view path;
  std::string_view media_type;
  std::span<const std::uint8_t> compressed;
  std::size_t size;  // bytes after decompression
};

}  // namespace corvantis::host
