#pragma once

namespace corvantis::host {

inline constexpr const char* kProductName = "Corvantis Inventory";
// From the top-level CMake project(), through the build.
inline constexpr const char* kVersion = CORVANTIS_VERSION;
inline constexpr unsigned kVersionMajor = CORVANTIS_VERSION_MAJOR;
inline constexpr unsigned kVersionMinor = CORVANTIS_VERSION_MINOR;
inline constexpr unsigned kVersionPatch = CORVANTIS_VERSION_PATCH;
// Also the GApplication id, the icon name and the data directory's name.
inline constexpr const char* kApplicationId = "com.corvantis.inventory";

inline constexpr int kWindowWidth = 1200;
inline constexpr int kWindowHeight = 800;
inline constexpr int kMinWindowWidth = 820;
inline constexpr int kMinWindowHeight = 520;

}  // namespace corvantis::host
