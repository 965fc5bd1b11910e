/*
 * These tests check which addresses open_url hands to the desktop's opener and which it refuses.
 * Each parameterized suite sends one address through the command and then looks at
 * desktop.opened_urls, where the scripted desktop records what reached it. The last test makes the
 * opener itself fail.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "support/store_fixture.hpp"

namespace corvantis::testing {
namespace {

using ::testing::ElementsAre;

// The two suites derive from this class so that each gets its own list of addresses.
class OpenUrlTest : public StoreTest, public ::testing::WithParamInterface<const char*> {};

class AcceptedUrlTest : public OpenUrlTest {};

TEST_P(AcceptedUrlTest, ReachesTheOpenerUnchanged) {
  const std::string url = GetParam();
  EXPECT_EQ(ok("open_url", nlohmann::json{{"url", url}}.dump()), "null");
  // Exactly one call, with the same bytes: nothing is normalized or escaped.
  EXPECT_THAT(desktop.opened_urls, ElementsAre(url));
}

// The scheme may be in any letter case, and a space or a non-ASCII letter further on is no reason
// to refuse.
INSTANTIATE_TEST_SUITE_P(WebAddresses, AcceptedUrlTest,
                         ::testing::Values("http://example.com",
                                           "https://corvantis.example/inventory?from=app#top",
                                           "HTTP://EXAMPLE.COM/", "Https://example.com/a b",
                                           "https://example.com/\u00E9t\u00E9"));

class RefusedUrlTest : public OpenUrlTest {};

TEST_P(RefusedUrlTest, NeverReachesTheOpener) {
  const std::string text = error("open_url", nlohmann::json{{"url", GetParam()}}.dump());
  EXPECT_FALSE(text.empty());
  // The refusal must be a short text without capitals, whatever address was sent.
  EXPECT_LT(text.size(), 80u);
  EXPECT_TRUE(std::none_of(text.begin(), text.end(), [](char c) { return std::isupper(c); }))
      << text;
  EXPECT_TRUE(desktop.opened_urls.empty());
}

// Near misses are included: "httpx" only begins like http, and a leading space is not trimmed
// away.
INSTANTIATE_TEST_SUITE_P(OtherSchemes, RefusedUrlTest,
                         ::testing::Values("file:///etc/passwd", "javascript:alert(1)",
                                           "mailto:owner@example.com", "/usr/bin/xterm",
                                           "example.com", "", "ftp://example.com/",
                                           "httpx://example.com", " https://example.com",
                                           "data:text/html,<b>x</b>", "vbscript:msgbox",
                                           "smb://server/share"));

class OpenerFailureTest : public StoreTest {};

TEST_F(OpenerFailureTest, OpenersFailureTextIsPassedOn) {
  desktop.open_failure = "Operation not supported";
  EXPECT_EQ(error("open_url", R"({"url":"https://example.com"})"), "Operation not supported");
  // The address is recorded although opening failed, so the error came from the opener and not
  // from the check before it.
  EXPECT_THAT(desktop.opened_urls, ElementsAre("https://example.com"));
}

}  // namespace
}  // namespace corvantis::testing
