#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The names the program gives its backups, and what it keeps. Only a file
// whose name reads back here is ever listed, restored or removed, so the
// backup folder can hold anything else without risk.
namespace corvantis::backups {

enum class Kind { daily, manual, before_restore, before_import };

// What the retention rules keep (backups_to_prune): the newest daily
// backups, then the newest of each week before them; the backups made
// before a restore or an import for a number of days.
inline constexpr std::size_t kDailyKept = 7;
inline constexpr std::int64_t kWeeksKept = 4;
inline constexpr std::int64_t kSafetyCopyDays = 30;

// As the page sees it: "daily", "manual", "before restore", "before import".
std::string_view kind_text(Kind kind);

// inventory-YYYY-MM-DDTHH-MM-SSZ-KIND[-N].db, KIND being daily, manual,
// before-restore or before-import, and N from 2 on when one second saw more
// than one backup of a kind.
struct BackupName {
  std::int64_t time = 0;  // seconds since the epoch, UTC
  Kind kind = Kind::manual;
  int sequence = 1;

  std::string file_name() const;
  // Newest first: the later time, then the higher sequence.
  bool newer_than(const BackupName& other) const;
};

// Only names in exactly the form file_name() writes; anything else, a path
// or a name with a separator included, gives no value.
std::optional<BackupName> parse_backup_name(std::string_view file_name);

// YYYY-MM-DD HH:MM:SS, UTC.
std::string utc_text(std::int64_t time);

// The local calendar day of time (the computer's time zone), as a number of
// days that grows by one from one local day to the next.
std::int64_t local_day(std::int64_t time);

// Whether a daily backup is due at now: none was made on now's local
// calendar day (one dated after now, the clock having been set back, does
// not count).
bool daily_due(const std::vector<BackupName>& backups, std::int64_t now);

// How long to wait at now before looking again whether a daily backup is
// due: until just after the next local midnight, at most an hour (so a
// clock changed or a computer woken from sleep is noticed within the hour).
std::int64_t seconds_to_next_check(std::int64_t now);

// Which backups the retention rules drop at now: of the daily ones, all but
// the kDailyKept newest and the newest of each of the kWeeksKept weeks
// before the oldest of those; "before restore" and "before import" ones
// older than kSafetyCopyDays days; manual ones never.
std::vector<BackupName> backups_to_prune(std::vector<BackupName> backups, std::int64_t now);

}  // namespace corvantis::backups
