#pragma once

namespace corvantis {

// The one statement that writes a stock movement, shared by every command
// that books one.
inline constexpr const char* kInsertMovement =
    "INSERT INTO stock_log (item_id,change,reason) VALUES (?1,?2,?3)";

}  // namespace corvantis
