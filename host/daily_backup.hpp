#pragma once

#include <thread>

#include "store/store.hpp"

namespace corvantis::host {

// Starts the work backups need at start (leftovers removed, the daily
// backup when due, old backups pruned) and again at each new local day
// while the program runs, on a thread of its own at the lowest
// CPU and disk priority, reading the store through a connection of its own,
// so the window and the page's calls never wait for it; it works on the
// store's backups folder under the same lock as the page's backups. When the
// returned object goes, the work is stopped (an unfinished backup is
// abandoned and made at the next start) and the thread joined: it goes
// before the store.
std::jthread start_daily_backup(Store& store);

}  // namespace corvantis::host
