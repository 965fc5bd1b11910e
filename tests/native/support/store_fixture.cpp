#include "support/store_fixture.hpp"

namespace corvantis::testing {

void StoreTest::SetUp() {
  std::filesystem::create_directories(data_dir());
  db = std::make_unique<RawDb>(db_file());
  before_open(*db);
  auto opened = open_store(data_dir(), busy_timeout);
  ASSERT_TRUE(opened) << opened.error();
  store = std::move(*opened);
}

void StoreTest::TearDown() {
  store.reset();
  db.reset();
}

Reply StoreTest::call(std::string_view command, std::string_view args) {
  return invoke(*store, desktop, command, args);
}

std::string StoreTest::ok(std::string_view command, std::string_view args) {
  Reply reply = call(command, args);
  EXPECT_TRUE(reply.ok) << command << " " << args << " failed with: " << reply.text;
  return reply.text;
}

std::string StoreTest::error(std::string_view command, std::string_view args) {
  Reply reply = call(command, args);
  EXPECT_FALSE(reply.ok) << command << " " << args << " succeeded with: " << reply.text;
  return reply.text;
}

std::int64_t StoreTest::add_item(nlohmann::json item) {
  item["id"] = 0;
  const Reply reply = call("save_item", nlohmann::json{{"item", item}}.dump());
  EXPECT_TRUE(reply.ok) << "save_item " << item.dump() << " failed with: " << reply.text;
  return reply.ok ? std::stoll(reply.text) : -1;
}

void StoreTest::reopen() {
  store.reset();
  auto opened = open_store(data_dir(), busy_timeout);
  ASSERT_TRUE(opened) << opened.error();
  store = std::move(*opened);
}

std::string StoreTest::now_utc() {
  return db->text("SELECT datetime('now')");
}

}  // namespace corvantis::testing
