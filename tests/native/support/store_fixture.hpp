#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "commands/invoke.hpp"
#include "store/store.hpp"
#include "support/raw_db.hpp"
#include "support/scripted_desktop.hpp"
#include "support/temp_dir.hpp"

namespace corvantis::testing {

// A store opened the program's way in a fresh data directory, the scripted
// desktop, and a raw connection to the same file.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Called with the database file path before the store first opens it.
  virtual void before_open(RawDb&) {}

  std::filesystem::path data_dir() const { return dir / "data"; }
  std::filesystem::path db_file() const { return data_dir() / "inventory.db"; }

  Reply call(std::string_view command, std::string_view args = "");
  // The result text of a call expected to succeed (a failure fails the test).
  std::string ok(std::string_view command, std::string_view args = "");
  // The error text of a call expected to fail.
  std::string error(std::string_view command, std::string_view args = "");
  // Saves a new item through save_item and answers its id.
  std::int64_t add_item(nlohmann::json item);
  // Drops the store and opens the same directory again, as a restart does.
  void reopen();
  // SQLite's idea of now, UTC, YYYY-MM-DD HH:MM:SS.
  std::string now_utc();

  // What open_store is given; tests of waiting on a locked file shorten it.
  std::chrono::milliseconds busy_timeout = kBusyTimeout;
  TempDir dir;
  ScriptedDesktop desktop;
  std::unique_ptr<Store> store;
  std::unique_ptr<RawDb> db;
};

}  // namespace corvantis::testing
