#include "daily_backup.hpp"

#include <glib.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "backups/backups.hpp"
#include "identity.hpp"

namespace corvantis::host {

namespace {

// The best-effort disk class at its lowest level (linux/ioprio.h), rather
// than the idle class, which a busy disk could starve for good.
constexpr int kIoprioWhoProcess = 1;
constexpr int kIoprioClassBestEffort = 2;
constexpr int kIoprioClassShift = 13;
constexpr int kIoprioLowest = 7;

// On Linux both priorities belong to the calling thread alone.
void lower_this_threads_priority() {
  ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 19);
  ::syscall(SYS_ioprio_set, kIoprioWhoProcess, 0,
            (kIoprioClassBestEffort << kIoprioClassShift) | kIoprioLowest);
}

}  // namespace

std::jthread start_daily_backup(Store& store) {
  backups::Folder& folder = backups::folder_of(store);
  // The thread's destructor asks it to stop before joining it: a program
  // being closed abandons the backup rather than waiting for it.
  return std::jthread([&folder](std::stop_token stop) {
    lower_this_threads_priority();
    auto made = backups::start_of_day(folder, backups::now_seconds(), stop);
    if (stop.stop_requested()) return;
    if (!made) g_printerr("%s: the daily backup failed: %s\n", kProductName, made.error().c_str());
  });
}

}  // namespace corvantis::host
