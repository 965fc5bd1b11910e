#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "support/store_fixture.hpp"

namespace corvantis::testing {
namespace {

using ::testing::ElementsAre;

class BusinessTest : public StoreTest {
 protected:
  std::string row() {
    return db->text(
        "SELECT quote(name)||quote(email)||quote(phone)||quote(address)||quote(logo)||"
        "quote(currency) FROM business WHERE id=1");
  }
};

TEST_F(BusinessTest, FirstStartAnswersTheSeedProfile) {
  EXPECT_EQ(ok("get_business"),
            R"({"name":"My Business","email":"","phone":"","address":"","logo":"",)"
            R"("currency":"USD"})");
}

TEST_F(BusinessTest, SaveWritesAllFiveFieldsAndMissingOnesAsEmptyText) {
  db->exec("UPDATE business SET phone='555-0100', address='1 High St'");
  EXPECT_EQ(ok("save_business",
               R"({"business":{"name":"","email":" Sales@Acme.Test ","currency":"GBP"}})"),
            "null");
  EXPECT_EQ(row(), "''' Sales@Acme.Test '''''NULL'GBP'");
  EXPECT_EQ(ok("get_business"),
            R"({"name":"","email":" Sales@Acme.Test ","phone":"","address":"","logo":"",)"
            R"("currency":"GBP"})");

  ok("save_business", R"({"business":{"name":"A","email":"e","phone":"p","address":"a\nb",)"
                      R"("currency":"CHF"}})");
  EXPECT_EQ(row(), "'A''e''p''a\nb'NULL'CHF'");
}

struct Currency {
  const char* sent;  // JSON text of the currency member, or "" to leave it out
  const char* stored;
};

void PrintTo(const Currency& c, std::ostream* out) {
  *out << c.sent;
}

class CurrencyTest : public BusinessTest, public ::testing::WithParamInterface<Currency> {};

TEST_P(CurrencyTest, BlankCurrencyBecomesUsdAnythingElseIsKeptAsSent) {
  const std::string member =
      *GetParam().sent ? std::string(R"(,"currency":)") + GetParam().sent : "";
  ok("save_business", R"({"business":{"name":"Acme")" + member + "}}");
  EXPECT_EQ(db->text("SELECT currency FROM business"), GetParam().stored);
  EXPECT_EQ(nlohmann::json::parse(ok("get_business"))["currency"], GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CurrencyTest,
    ::testing::Values(Currency{"", "USD"}, Currency{R"("")", "USD"}, Currency{R"("   ")", "USD"},
                      Currency{R"("\u00a0\t")", "USD"}, Currency{R"(" EUR ")", " EUR "},
                      Currency{R"("eur")", "eur"}, Currency{R"("XYZ")", "XYZ"}));

TEST_F(BusinessTest, StoredCurrencyIsAnsweredAsIs) {
  db->exec("UPDATE business SET currency=NULL");
  EXPECT_EQ(nlohmann::json::parse(ok("get_business"))["currency"], "USD");
  db->exec("UPDATE business SET currency=''");
  EXPECT_EQ(nlohmann::json::parse(ok("get_business"))["currency"], "");
  db->exec("UPDATE business SET currency='  '");
  EXPECT_EQ(nlohmann::json::parse(ok("get_business"))["currency"], "  ");
}

TEST_F(BusinessTest, NullTextsAnswerEmptyText) {
  db->exec("UPDATE business SET name=NULL,email=NULL,phone=NULL,address=NULL,logo=NULL");
  EXPECT_EQ(ok("get_business"),
            R"({"name":"","email":"","phone":"","address":"","logo":"","currency":"USD"})");
}

TEST_F(BusinessTest, LogoKeyInTheProfileIsIgnored) {
  ok("save_logo", R"({"logo":"data:image/png;base64,AAAA"})");
  for (const char* logo : {R"("data:,other")", "null", "5"}) {
    EXPECT_EQ(
        ok("save_business", std::string(R"({"business":{"name":"Acme","logo":)") + logo + "}}"),
        "null");
    EXPECT_EQ(db->text("SELECT logo FROM business"), "data:image/png;base64,AAAA");
  }
}

TEST_F(BusinessTest, SeveralMegabyteLogoRoundTrips) {
  std::string logo = "data:image/png;base64,";
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  while (logo.size() < 5 * 1024 * 1024) logo += alphabet[(logo.size() * 7) % alphabet.size()];

  EXPECT_EQ(ok("save_logo", nlohmann::json{{"logo", logo}}.dump()), "null");

  EXPECT_EQ(db->text("SELECT length(logo) FROM business"), std::to_string(logo.size()));
  const auto business = nlohmann::json::parse(ok("get_business"));
  EXPECT_TRUE(business["logo"] == logo) << "the logo came back changed";
}

TEST_F(BusinessTest, EmptyLogoIsStoredAsEmptyTextNotNull) {
  ok("save_logo", R"({"logo":"data:,x"})");
  EXPECT_EQ(ok("save_logo", R"({"logo":""})"), "null");
  EXPECT_EQ(db->text("SELECT quote(logo) FROM business"), "''");
  EXPECT_EQ(nlohmann::json::parse(ok("get_business"))["logo"], "");
}

TEST_F(BusinessTest, RemoveLogoTwiceLeavesNullInTheFile) {
  ok("save_logo", R"({"logo":"data:,x"})");
  EXPECT_EQ(ok("remove_logo"), "null");
  EXPECT_EQ(ok("remove_logo"), "null");
  EXPECT_EQ(db->text("SELECT quote(logo) FROM business"), "NULL");
  EXPECT_EQ(nlohmann::json::parse(ok("get_business"))["logo"], "");
  EXPECT_EQ(row(), "'My Business'''''''NULL'USD'");
}

TEST_F(BusinessTest, WritesWithoutTheRowSucceedAndCreateNoRow) {
  db->exec("DELETE FROM business");
  EXPECT_EQ(ok("save_business", R"({"business":{"name":"Acme"}})"), "null");
  EXPECT_EQ(ok("save_logo", R"({"logo":"data:,x"})"), "null");
  EXPECT_EQ(ok("remove_logo"), "null");
  EXPECT_EQ(db->text("SELECT count(*) FROM business"), "0");
  EXPECT_EQ(error("get_business"), "Query returned no rows");
}

TEST_F(BusinessTest, OnlyRowOneIsTheProfile) {
  db->exec("UPDATE business SET id=2");
  db->exec("INSERT INTO business (id,name) VALUES (3,'Other')");
  EXPECT_EQ(error("get_business"), "Query returned no rows");
  ok("save_business", R"({"business":{"name":"Acme"}})");
  EXPECT_THAT(db->rows("SELECT id,name FROM business ORDER BY id"),
              ElementsAre("2|My Business", "3|Other"));
}

TEST_F(BusinessTest, RefusedUpdateKeepsTheRow) {
  db->exec(
      "CREATE TRIGGER frozen BEFORE UPDATE ON business "
      "BEGIN SELECT RAISE(ABORT,'profile is locked'); END");
  const std::string before = row();
  EXPECT_EQ(error("save_business", R"({"business":{"name":"Acme"}})"), "profile is locked");
  EXPECT_EQ(error("save_logo", R"({"logo":"x"})"), "profile is locked");
  EXPECT_EQ(error("remove_logo"), "profile is locked");
  EXPECT_EQ(row(), before);
}

TEST_F(BusinessTest, ValueThatIsNotTextFailsGetBusiness) {
  for (const char* assignment : {"logo=x'89504e47'", "name=zeroblob(1)", "currency=x'00'"}) {
    db->exec("UPDATE business SET name='My Business',logo=NULL,currency='USD'");
    db->exec(std::string("UPDATE business SET ") + assignment);
    const Reply reply = call("get_business");
    EXPECT_FALSE(reply.ok) << assignment << " gave " << reply.text;
  }
}

}  // namespace
}  // namespace corvantis::testing
