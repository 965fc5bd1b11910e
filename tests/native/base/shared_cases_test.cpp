// The rules the core and the page must both keep, read from the case tables
// they share (tests/cases/; the page's node tests read the same): how money
// is written, the currencies and their symbols, the SKU rule.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "base/money.hpp"
#include "base/text.hpp"

namespace corvantis::testing {
namespace {

std::string read_case_file(const std::string& name) {
  std::ifstream in(std::string(CORVANTIS_CASES_DIR) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Rows of a tab-separated table, its # lines left out.
std::vector<std::vector<std::string>> rows(const std::string& name) {
  std::vector<std::vector<std::string>> found;
  std::istringstream lines(read_case_file(name));
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line.starts_with('#')) continue;
    std::vector<std::string> cells;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
      cells.push_back(line.substr(start, tab - start));
    }
    cells.push_back(line.substr(start));
    found.push_back(cells);
  }
  return found;
}

TEST(SharedCases, MoneyIsWrittenAsTheTableSays) {
  const auto cases = rows("money.tsv");
  ASSERT_GE(cases.size(), 20u);
  for (const auto& row : cases) {
    ASSERT_EQ(row.size(), 3u);
    EXPECT_EQ(money_text(std::stod(row[1]), currency_symbol(row[0])), row[2])
        << row[0] << " " << row[1];
  }
}

TEST(SharedCases, MoneyIsWrittenEachRegionsWayAsTheTableSays) {
  const auto cases = rows("money-regions.tsv");
  ASSERT_GE(cases.size(), 100u);
  for (const auto& row : cases) {
    ASSERT_EQ(row.size(), 4u);
    EXPECT_EQ(money_text(std::stod(row[2]), currency_symbol(row[1]), row[0]), row[3])
        << row[0] << " " << row[1] << " " << row[2];
  }
  // English is the program's own form, the one money.tsv holds.
  for (const auto& row : rows("money.tsv")) {
    EXPECT_EQ(money_text(std::stod(row[1]), currency_symbol(row[0]), "en"), row[2]);
  }
}

TEST(SharedCases, UnitCostsAndQuantitiesTakeTheRegionsMarks) {
  EXPECT_EQ(unit_cost_text(0.035, "$"), "$0.035");
  EXPECT_EQ(unit_cost_text(-1.2346, "$"), "$-1.2346");
  EXPECT_EQ(unit_cost_text(0.035, "\u20AC", "de"), "0,035\u00A0\u20AC");
  EXPECT_EQ(unit_cost_text(1234.5678, "\u20AC", "de"), "1.234,5678\u00A0\u20AC");
  EXPECT_EQ(unit_cost_text(-0.035, "R$", "pt-BR"), "-R$\u00A00,035");
  EXPECT_EQ(unit_cost_text(1234.5, "\u20AC", "fr"), "1\u202F234,50\u00A0\u20AC");
  EXPECT_EQ(quantity_text(2.5), "2.5");
  EXPECT_EQ(quantity_text(2.5, "de"), "2,5");
  EXPECT_EQ(quantity_text(48, "nl"), "48");
}

TEST(SharedCases, TheCurrenciesAreTheTable) {
  const auto cases = rows("currencies.tsv");
  ASSERT_EQ(cases.size(), currencies().size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(currencies()[i].code, cases[i][0]);
    EXPECT_EQ(currencies()[i].symbol, cases[i][1]);
    EXPECT_EQ(currency_symbol(cases[i][0]), cases[i][1]);
  }
}

TEST(SharedCases, SkuKeysAreAsTheTableSays) {
  const auto table = nlohmann::json::parse(read_case_file("sku-keys.json"));
  ASSERT_GE(table.at("cases").size(), 10u);
  for (const auto& row : table.at("cases")) {
    const auto sku = row.at(0).get<std::string>();
    EXPECT_EQ(sku_key(sku), row.at(1).get<std::string>()) << sku;
  }
}

}  // namespace
}  // namespace corvantis::testing
