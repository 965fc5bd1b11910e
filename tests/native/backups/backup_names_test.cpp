#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "backups/backup_names.hpp"

namespace corvantis::backups {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr std::int64_t kDay = 86400;
// 2026-12-15 10:30:00 UTC.
constexpr std::int64_t kNow = 1797330600;

TEST(BackupNames, FileNameCarriesUtcTimeAndKind) {
  EXPECT_EQ((BackupName{kNow, Kind::daily, 1}.file_name()),
            "inventory-2026-12-15T10-30-00Z-daily.db");
  EXPECT_EQ((BackupName{kNow, Kind::before_restore, 3}.file_name()),
            "inventory-2026-12-15T10-30-00Z-before-restore-3.db");
  EXPECT_EQ(utc_text(kNow), "2026-12-15 10:30:00");
}

TEST(BackupNames, EveryKindAndSequenceReadsBack) {
  for (Kind kind : {Kind::daily, Kind::manual, Kind::before_restore, Kind::before_import}) {
    for (int sequence : {1, 2, 17}) {
      const BackupName name{kNow - 12345, kind, sequence};
      const auto parsed = parse_backup_name(name.file_name());
      ASSERT_TRUE(parsed) << name.file_name();
      EXPECT_EQ(parsed->time, name.time);
      EXPECT_EQ(parsed->kind, kind);
      EXPECT_EQ(parsed->sequence, sequence);
    }
  }
}

TEST(BackupNames, OnlyTheProgramsOwnFormIsABackupName) {
  for (const char* name : {
           "",
           "inventory.db",
           "../inventory.db",
           "/tmp/inventory-2026-12-15T10-30-00Z-daily.db",
           "backups/inventory-2026-12-15T10-30-00Z-daily.db",
           "inventory-2026-12-15T10-30-00Z-daily/../../inventory.db",
           "inventory-2026-12-15T10-30-00Z-daily.db.part",
           "inventory-2026-12-15T10-30-00Z-daily.db/",
           "inventory-2026-12-15T10-30-00Z-weekly.db",
           "inventory-2026-12-15T10-30-00Z-before restore.db",
           "inventory-2026-13-15T10-30-00Z-daily.db",
           "inventory-2026-04-31T10-30-00Z-daily.db",
           "inventory-2026-12-15T24-00-00Z-daily.db",
           "inventory-2026-12-15 10-30-00Z-daily.db",
           "inventory-2026-12-15T10-30-00-daily.db",
           "inventory-2026-12-15T10-30-00Z-daily-1.db",
           "inventory-2026-12-15T10-30-00Z-daily-02.db",
           "inventory-2026-12-15T10-30-00Z-daily-2x.db",
           "inventory-2026-12-15T10-30-00Z-daily-+2.db",
           "inventory-+026-12-15T10-30-00Z-daily.db",
           "Inventory-2026-12-15T10-30-00Z-daily.db",
           "inventory-2026-12-15T10-30-00Z-daily.DB",
       }) {
    EXPECT_FALSE(parse_backup_name(name)) << name;
  }
}

struct Due {
  const char* what;
  std::vector<BackupName> backups;
  bool due;
};

// The process's time zone for as long as it lives.
class TimeZone {
 public:
  explicit TimeZone(const char* zone) {
    if (const char* was = std::getenv("TZ")) before_ = was;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~TimeZone() {
    if (before_) {
      ::setenv("TZ", before_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }
  TimeZone(const TimeZone&) = delete;
  TimeZone& operator=(const TimeZone&) = delete;

 private:
  std::optional<std::string> before_;
};

TEST(BackupNames, DailyIsDueOncePerLocalCalendarDay) {
  const TimeZone berlin("Europe/Berlin");
  // Friday 2026-12-18 09:05 in Berlin (08:05 UTC).
  constexpr std::int64_t kFriday = 1797581100;
  constexpr std::int64_t kHour = 3600;
  const std::vector<Due> cases = {
      {"none at all", {}, true},
      {"only manual ones", {{kFriday - 60, Kind::manual, 1}}, true},
      {"a daily an hour old, the same day", {{kFriday - kHour, Kind::daily, 1}}, false},
      {"a daily at 00:30 the same day (23:30 UTC the day before)",
       {{kFriday - 8 * kHour - 35 * 60, Kind::daily, 1}},
       false},
      {"Thursday's at 09:10, under 24 hours ago",
       {{kFriday - kDay + 5 * 60, Kind::daily, 1}},
       true},
      {"Thursday's at 23:59", {{kFriday - 9 * kHour - 6 * 60, Kind::daily, 1}}, true},
      {"an old daily and a recent before-restore",
       {{kFriday - 3 * kDay, Kind::daily, 1}, {kFriday - 60, Kind::before_restore, 1}},
       true},
      {"only a daily dated ahead of the clock", {{kFriday + 3 * kDay, Kind::daily, 1}}, true},
      {"a daily later today than now (the clock set back)",
       {{kFriday + kHour, Kind::daily, 1}},
       true},
  };
  for (const Due& c : cases) EXPECT_EQ(daily_due(c.backups, kFriday), c.due) << c.what;
}

TEST(BackupNames, TheNextCheckIsJustAfterLocalMidnightAndWithinTheHour) {
  const TimeZone berlin("Europe/Berlin");
  // 23:30 in Berlin on 2026-12-17 (22:30 UTC): midnight and a second after.
  EXPECT_EQ(seconds_to_next_check(1797546600), 30 * 60 + 1);
  // Midday: an hour at most.
  EXPECT_EQ(seconds_to_next_check(1797581100), 3600);
  // The night the clocks go forward (2026-03-29, 23 hours long): 23:59:00 on the 28th.
  EXPECT_EQ(seconds_to_next_check(1774738740), 61);
  EXPECT_EQ(local_day(1797546600) + 1, local_day(1797546600 + 30 * 60 + 1));
}

std::set<std::string> names(const std::vector<BackupName>& backups) {
  std::set<std::string> out;
  for (const BackupName& backup : backups) out.insert(backup.file_name());
  return out;
}

TEST(BackupRetention, SevenNewestDailiesAndTheNewestOfEachOfTheFourWeeksBefore) {
  // One daily a day for 60 days, newest at kNow - 1 hour, given oldest first.
  std::vector<BackupName> all;
  for (int age = 59; age >= 0; --age) all.push_back({kNow - 3600 - age * kDay, Kind::daily, 1});

  const std::set<std::string> pruned = names(backups_to_prune(all, kNow));

  std::set<std::string> kept;
  for (const BackupName& backup : all) {
    if (!pruned.count(backup.file_name())) kept.insert(backup.file_name());
  }
  // Ages 0..6 are the seven newest; the oldest of them (age 6) anchors the
  // weeks: ages 7..13, 14..20, 21..27 and 28..34 each keep their newest;
  // 35 and older go.
  std::set<std::string> expected;
  for (int age : {0, 1, 2, 3, 4, 5, 6, 7, 14, 21, 28}) {
    expected.insert(BackupName{kNow - 3600 - age * kDay, Kind::daily, 1}.file_name());
  }
  EXPECT_EQ(kept, expected);
}

TEST(BackupRetention, GapsKeepWhatTheWeeksHold) {
  // Seven recent dailies, then one in the second week before the oldest of
  // them and two in the fourth; nothing in the first and third; one past
  // the fourth week.
  std::vector<BackupName> all;
  for (int age = 0; age < 7; ++age) all.push_back({kNow - age * kDay, Kind::daily, 1});
  const std::int64_t anchor = kNow - 6 * kDay;
  const BackupName week_two{anchor - 9 * kDay, Kind::daily, 1};
  const BackupName week_four_newer{anchor - 22 * kDay, Kind::daily, 1};
  const BackupName week_four_older{anchor - 26 * kDay, Kind::daily, 1};
  const BackupName past{anchor - 29 * kDay, Kind::daily, 1};
  all.insert(all.end(), {past, week_four_older, week_two, week_four_newer});

  EXPECT_EQ(names(backups_to_prune(all, kNow)), names({week_four_older, past}));
}

TEST(BackupRetention, FewerThanEightDailiesAreAllKept) {
  std::vector<BackupName> all;
  for (int age = 0; age < 7; ++age) all.push_back({kNow - age * 40 * kDay, Kind::daily, 1});
  EXPECT_THAT(backups_to_prune(all, kNow), IsEmpty());
}

TEST(BackupRetention, SafetyCopiesLast30DaysAndManualOnesForever) {
  const BackupName restore_29{kNow - 29 * kDay, Kind::before_restore, 1};
  const BackupName restore_31{kNow - 31 * kDay, Kind::before_restore, 1};
  const BackupName import_30{kNow - 30 * kDay, Kind::before_import, 1};
  const BackupName import_30_and_a_second{kNow - 30 * kDay - 1, Kind::before_import, 1};
  const BackupName manual_old{kNow - 3000 * kDay, Kind::manual, 1};
  EXPECT_EQ(names(backups_to_prune(
                {restore_29, restore_31, import_30, import_30_and_a_second, manual_old}, kNow)),
            names({restore_31, import_30_and_a_second}));
}

TEST(BackupRetention, SameSecondIsOrderedBySequence) {
  std::vector<BackupName> all;
  for (int sequence = 1; sequence <= 8; ++sequence) all.push_back({kNow, Kind::daily, sequence});
  // Eight dailies in one second: the seven highest sequences are the
  // newest; the first one lies in the week before them and is kept too.
  EXPECT_THAT(backups_to_prune(all, kNow), IsEmpty());
  all.push_back({kNow, Kind::daily, 9});
  const auto pruned = backups_to_prune(all, kNow);
  ASSERT_EQ(pruned.size(), 1u);
  EXPECT_EQ(pruned[0].sequence, 1);
}

}  // namespace
}  // namespace corvantis::backups
