#include "backups/backup_names.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <ctime>

namespace corvantis::backups {

namespace {

constexpr std::int64_t kDay = 24 * 60 * 60;
constexpr std::int64_t kWeek = 7 * kDay;

struct KindName {
  Kind kind;
  std::string_view in_file;
  std::string_view shown;
};

constexpr std::array<KindName, 4> kKinds = {{
    {Kind::daily, "daily", "daily"},
    {Kind::manual, "manual", "manual"},
    {Kind::before_restore, "before-restore", "before restore"},
    {Kind::before_import, "before-import", "before import"},
}};

const KindName& kind_name(Kind kind) {
  for (const KindName& entry : kKinds) {
    if (entry.kind == kind) return entry;
  }
  return kKinds[1];
}

std::tm utc_fields(std::int64_t time) {
  const auto seconds = static_cast<std::time_t>(time);
  std::tm fields{};
  ::gmtime_r(&seconds, &fields);
  return fields;
}

std::string format_time(std::int64_t time, const char* format) {
  const std::tm fields = utc_fields(time);
  char text[32];
  const std::size_t length = std::strftime(text, sizeof text, format, &fields);
  return std::string(text, length);
}

// Reads the unsigned decimal number at the front of text and takes it off.
std::optional<std::int64_t> take_number(std::string_view& text, std::size_t digits) {
  if (text.size() < digits) return std::nullopt;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + digits, value);
  if (error != std::errc() || end != text.data() + digits) return std::nullopt;
  text.remove_prefix(digits);
  return value;
}

bool take(std::string_view& text, std::string_view expected) {
  if (!text.starts_with(expected)) return false;
  text.remove_prefix(expected.size());
  return true;
}

}  // namespace

std::string_view kind_text(Kind kind) {
  return kind_name(kind).shown;
}

std::string BackupName::file_name() const {
  std::string name = "inventory-" + format_time(time, "%Y-%m-%dT%H-%M-%SZ") + "-" +
                     std::string(kind_name(kind).in_file);
  if (sequence > 1) {
    // Appended piece by piece: "-" + to_string(...) trips a false -Wrestrict
    // in g++ 12 at -O3.
    name += '-';
    name += std::to_string(sequence);
  }
  return name + ".db";
}

bool BackupName::newer_than(const BackupName& other) const {
  if (time != other.time) return time > other.time;
  return sequence > other.sequence;
}

std::optional<BackupName> parse_backup_name(std::string_view file_name) {
  std::string_view rest = file_name;
  if (!take(rest, "inventory-")) return std::nullopt;
  std::tm fields{};
  const auto year = take_number(rest, 4);
  const auto month = take(rest, "-") ? take_number(rest, 2) : std::nullopt;
  const auto day = take(rest, "-") ? take_number(rest, 2) : std::nullopt;
  const auto hour = take(rest, "T") ? take_number(rest, 2) : std::nullopt;
  const auto minute = take(rest, "-") ? take_number(rest, 2) : std::nullopt;
  const auto second = take(rest, "-") ? take_number(rest, 2) : std::nullopt;
  if (!year || !month || !day || !hour || !minute || !second || !take(rest, "Z-")) {
    return std::nullopt;
  }
  fields.tm_year = static_cast<int>(*year - 1900);
  fields.tm_mon = static_cast<int>(*month - 1);
  fields.tm_mday = static_cast<int>(*day);
  fields.tm_hour = static_cast<int>(*hour);
  fields.tm_min = static_cast<int>(*minute);
  fields.tm_sec = static_cast<int>(*second);

  BackupName name;
  name.time = static_cast<std::int64_t>(::timegm(&fields));
  const KindName* kind = nullptr;
  for (const KindName& entry : kKinds) {
    if (rest.starts_with(entry.in_file)) kind = &entry;
  }
  if (!kind) return std::nullopt;
  name.kind = kind->kind;
  rest.remove_prefix(kind->in_file.size());
  if (take(rest, "-")) {
    std::int64_t sequence = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), sequence);
    if (error != std::errc() || sequence < 2 || sequence > 1000000) return std::nullopt;
    name.sequence = static_cast<int>(sequence);
    rest.remove_prefix(static_cast<std::size_t>(end - rest.data()));
  }
  if (rest != ".db") return std::nullopt;
  // Out-of-range fields (month 13, 31 April) and leading zeros in the
  // sequence would name the same backup twice; only the canonical form counts.
  if (name.file_name() != file_name) return std::nullopt;
  return name;
}

std::string utc_text(std::int64_t time) {
  return format_time(time, "%Y-%m-%d %H:%M:%S");
}

std::int64_t local_day(std::int64_t time) {
  const auto seconds = static_cast<std::time_t>(time);
  std::tm local{};
  if (::localtime_r(&seconds, &local) == nullptr) return time / kDay;
  // The local date's fields read as a UTC date give its day number.
  std::tm date{};
  date.tm_year = local.tm_year;
  date.tm_mon = local.tm_mon;
  date.tm_mday = local.tm_mday;
  return static_cast<std::int64_t>(::timegm(&date)) / kDay;
}

bool daily_due(const std::vector<BackupName>& backups, std::int64_t now) {
  const std::int64_t today = local_day(now);
  return std::none_of(backups.begin(), backups.end(), [&](const BackupName& backup) {
    return backup.kind == Kind::daily && backup.time <= now && local_day(backup.time) == today;
  });
}

std::int64_t seconds_to_next_check(std::int64_t now) {
  constexpr std::int64_t kHour = 60 * 60;
  const auto seconds = static_cast<std::time_t>(now);
  std::tm next{};
  if (::localtime_r(&seconds, &next) == nullptr) return kHour;
  next.tm_mday += 1;
  next.tm_hour = 0;
  next.tm_min = 0;
  next.tm_sec = 1;
  next.tm_isdst = -1;
  const std::int64_t midnight = static_cast<std::int64_t>(::mktime(&next));
  return std::clamp<std::int64_t>(midnight - now, 1, kHour);
}

std::vector<BackupName> backups_to_prune(std::vector<BackupName> backups, std::int64_t now) {
  std::sort(backups.begin(), backups.end(),
            [](const BackupName& a, const BackupName& b) { return a.newer_than(b); });
  std::vector<BackupName> prune;
  std::vector<const BackupName*> dailies;
  for (const BackupName& backup : backups) {
    switch (backup.kind) {
      case Kind::daily:
        dailies.push_back(&backup);
        break;
      case Kind::before_restore:
      case Kind::before_import:
        if (now - backup.time > kSafetyCopyDays * kDay) prune.push_back(backup);
        break;
      case Kind::manual:
        break;
    }
  }
  if (dailies.size() <= kDailyKept) return prune;
  const std::int64_t anchor = dailies[kDailyKept - 1]->time;
  std::array<bool, kWeeksKept> week_kept{};
  for (std::size_t i = kDailyKept; i < dailies.size(); ++i) {
    // The first week before the anchor is the seven days up to and
    // including one week before it, and so on.
    const std::int64_t week = std::max<std::int64_t>(anchor - dailies[i]->time - 1, 0) / kWeek;
    if (week >= 0 && week < kWeeksKept && !week_kept[static_cast<std::size_t>(week)]) {
      week_kept[static_cast<std::size_t>(week)] = true;  // the newest of its week
    } else {
      prune.push_back(*dailies[i]);
    }
  }
  return prune;
}

}  // namespace corvantis::backups
