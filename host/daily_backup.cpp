#include "daily_backup.hpp"

#include <glib.h>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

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
    std::mutex mutex;
    std::condition_variable_any woken;
    // Sleeps until the next check, or answers false at once when the
    // program is closing.
    const auto wait = [&](std::int64_t seconds) {
      std::unique_lock lock(mutex);
      woken.wait_for(lock, stop, std::chrono::seconds(seconds), [] { return false; });
      return !stop.stop_requested();
    };
    const auto failed = [](const std::string& why) {
      g_printerr("%s: the daily backup failed: %s\n", kProductName, why.c_str());
    };
    backups::keep_daily_backups(folder, backups::now_seconds, wait, failed, stop);
  });
}

}  // namespace corvantis::host
