#pragma once

namespace corvantis::host {

inline constexpr const char* kProductName = "Corvantis Inventory";
inline constexpr const char* kVersion = "0.1.0";
// Also the GApplication id, the icon name and the data directory's name.
inline constexpr const char* kApplicationId = "com.corvantis.inventory";

inline constexpr int kWindowWidth = 1200;
inline constexpr int kWindowHeight = 800;
inline constexpr int kMinWindowWidth = 820;
inline constexpr int kMinWindowHeight = 520;

}  // namespace corvantis::host
