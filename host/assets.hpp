#pragma once

#include <webkit2/webkit2.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "packed_file.hpp"

namespace corvantis::host {

// The program's own scheme and origin; the page is served only from here.
inline constexpr const char* kScheme = "corvantis";
inline constexpr std::string_view kOrigin = "corvantis://app";
inline constexpr const char* kStartPage = "corvantis://app/index.html";

// Sent with every asset. The page holds no inline script, handler or style
// attribute and loads nothing from elsewhere; images may be data URLs (the
// business logo, the selector's arrow).
inline constexpr const char* kContentSecurityPolicy =
    "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self' data:; "
    "object-src 'none'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

// True when uri belongs to the program's origin (scheme and host match exactly).
bool is_app_uri(std::string_view uri);

// The table entry for path, or the page document for any path not in the table.
const PackedFile& asset_for_path(std::string_view path);

// Decompressed bytes of one packed file; no value if the data is damaged.
std::optional<std::string> unpack(const PackedFile& file);

// The entry of table whose path is exactly path, if any.
const PackedFile* find_packed(std::span<const PackedFile> table, std::string_view path);

// Serves the page assets on kScheme for context, and marks the scheme secure
// and CORS-enabled so page scripts and fetch() work from it.
void register_asset_scheme(WebKitWebContext* context);

}  // namespace corvantis::host
