#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "support/invoke_tool.hpp"
#include "support/store_fixture.hpp"

// The makers' barcodes in an imported file: which columns hold them, which
// codes are added to which items, and what is said about the others.
namespace corvantis::testing {
namespace {

using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class ImportBarcodesTest : public StoreTest {
 protected:
  json preview(const std::string& text, const json& columns = nullptr) {
    json args{{"text", text}, {"file_name", "stock.csv"}};
    if (!columns.is_null()) args["columns"] = columns;
    return json::parse(ok("preview_import", args.dump()));
  }
  json imported(const std::string& text, const json& columns = nullptr) {
    json args{{"text", text}, {"file_name", "stock.csv"}};
    if (!columns.is_null()) args["columns"] = columns;
    const Reply reply = call("import_csv", args.dump());
    EXPECT_TRUE(reply.ok) << reply.text;
    return reply.ok ? json::parse(reply.text) : json();
  }
  // "header=field" per column, with "/also" when the column could also be
  // something else.
  static std::vector<std::string> fields(const json& preview) {
    std::vector<std::string> out;
    for (const json& column : preview["columns"]) {
      std::string text = column["header"].get<std::string>() + "=" +
                         (column["field"].is_null() ? "-" : column["field"].get<std::string>());
      if (!column["also"].is_null()) text += "/" + column["also"].get<std::string>();
      out.push_back(text);
    }
    return out;
  }
  static std::vector<std::string> warnings(const json& preview) {
    std::vector<std::string> out;
    for (const json& w : preview["warnings"]) out.push_back(w["message"]);
    return out;
  }
  // Every barcode as "item name|code|pack", by item and position.
  std::vector<std::string> codes() {
    return db->rows(
        "SELECT i.name,b.code,b.pack FROM item_barcode b JOIN inventory i ON i.id=b.item_id "
        "ORDER BY b.item_id, b.position");
  }
  std::vector<std::string> items() {
    return db->rows("SELECT name,sku,quantity FROM inventory ORDER BY id");
  }
};

// -- Which column is the barcode ---------------------------------------------

TEST_F(ImportBarcodesTest, ABarcodeColumnBesideASkuColumnGivesTheBarcode) {
  struct Case {
    const char* reason;
    std::string header;
    std::vector<std::string> fields;
  };
  const Case cases[] = {
      {"beside a SKU", "Name,SKU,EAN", {"Name=name", "SKU=sku", "EAN=barcode"}},
      {"beside a generic code: the code is the shop's",
       "Name,Code,GTIN",
       {"Name=name", "Code=sku", "GTIN=barcode"}},
      {"the SKU's column after the barcode's",
       "Barcode number,Name,Item code",
       {"Barcode number=barcode", "Name=name", "Item code=sku"}},
      {"two barcode columns: the first, the other offered",
       "Name,SKU,EAN-13,UPC",
       {"Name=name", "SKU=sku", "EAN-13=barcode", "UPC=-/barcode"}},
      {"the only code is the SKU, and could be the barcode",
       "Name,Barcode,Qty",
       {"Name=name", "Barcode=sku/barcode", "Qty=quantity"}},
      {"the only codes: the first the SKU, the second the barcode",
       "Name,EAN,UPC",
       {"Name=name", "EAN=sku/barcode", "UPC=barcode"}},
      {"German",
       "Artikel;Artikelnummer;Strichcode",
       {"Artikel=name", "Artikelnummer=sku", "Strichcode=barcode"}},
      {"French",
       "D\u00e9signation;R\u00e9f\u00e9rence;Code-barres",
       {"D\u00e9signation=name", "R\u00e9f\u00e9rence=sku", "Code-barres=barcode"}},
      {"Spanish",
       "Nombre;Referencia;C\u00f3digo de barras",
       {"Nombre=name", "Referencia=sku", "C\u00f3digo de barras=barcode"}},
      {"Italian",
       "Descrizione;Codice articolo;Codice a barre",
       {"Descrizione=name", "Codice articolo=sku", "Codice a barre=barcode"}},
      {"Dutch",
       "Naam;Artikelnummer;Streepjescode",
       {"Naam=name", "Artikelnummer=sku", "Streepjescode=barcode"}},
      {"Polish", "Name;SKU;Kod kreskowy", {"Name=name", "SKU=sku", "Kod kreskowy=barcode"}},
      {"Portuguese",
       "Nome;C\u00f3digo do produto;C\u00f3digo de barras",
       {"Nome=name", "C\u00f3digo do produto=sku", "C\u00f3digo de barras=barcode"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fields(preview(c.header + "\n")), c.fields) << c.reason;
  }
}

// The barcode columns of the product exports whose whole header rows the
// recognition is held to elsewhere.
TEST_F(ImportBarcodesTest, TheBarcodeColumnsOfPublishedLayoutsAreRecognised) {
  struct Case {
    const char* layout;
    std::string header;
    const char* barcode;
  };
  const Case cases[] = {
      {"Shopify products, the layout until 2024",
       "Handle,Title,Body (HTML),Vendor,Type,Tags,Published,Option1 Name,Option1 Value,"
       "Variant SKU,Variant Inventory Qty,Variant Price,Variant Barcode,Cost per item",
       "Variant Barcode"},
      {"Shopify products, the current layout",
       "Title,URL handle,Description,Vendor,Product category,Type,SKU,Barcode,Option1 name,"
       "Option1 value,Price,Cost per item,Inventory quantity",
       "Barcode"},
      {"Square item library",
       "Token,Item Name,Variation Name,SKU,Description,Categories,GTIN,Price,Default Unit Cost",
       "GTIN"},
      {"Loyverse items",
       "Handle,SKU,Name,Category,Cost,Barcode,Price [Corner Shop],In stock [Corner Shop]",
       "Barcode"},
  };
  for (const Case& c : cases) {
    const json got = preview(c.header + "\n");
    std::vector<std::string> barcodes;
    for (const json& column : got["columns"]) {
      if (column["field"] == "barcode") barcodes.push_back(column["header"]);
    }
    EXPECT_THAT(barcodes, ElementsAre(c.barcode)) << c.layout;
  }
}

TEST_F(ImportBarcodesTest, TheUserChoosesTheBarcodeColumnAndTheChoiceIsRemembered) {
  const std::string text = "Item,Ref,Code\nBolt,B-1,4006381333931\n";
  const json chosen = json{"name", nullptr, "barcode"};
  EXPECT_THAT(fields(preview(text, chosen)), ElementsAre("Item=name", "Ref=-", "Code=barcode"));
  EXPECT_EQ(
      call("preview_import",
           json{{"text", text}, {"file_name", "x.csv"}, {"columns", {"name", "barcode", "barcode"}}}
               .dump())
          .text,
      "Barcode is chosen for two columns");
  EXPECT_EQ(imported(text, chosen)["barcodes"], 1);
  EXPECT_THAT(codes(), ElementsAre("Bolt|4006381333931|1"));
  EXPECT_THAT(items(), ElementsAre("Bolt||0"));
  const json again = preview("Item,Ref,Code\nNut,N-1,5012345678900\n");
  EXPECT_EQ(again["columns_from"], "remembered");
  EXPECT_THAT(fields(again), ElementsAre("Item=name", "Ref=-", "Code=barcode"));
}

// -- What is written -----------------------------------------------------------

TEST_F(ImportBarcodesTest, EachRowsCodeIsAddedToItsItemAsAPieceAfterItsOthers) {
  const auto bolt = add_item({{"name", "Bolt"},
                              {"sku", "B-1"},
                              {"quantity", 5},
                              {"barcodes", {{{"code", "10012345678902"}, {"pack", 24}}}}});
  add_item({{"name", "Nut"}, {"sku", "N-1"}, {"barcodes", {{{"code", "5012345678900"}}}}});
  const std::string text =
      "Name,SKU,Qty,EAN\n"
      "Bolt,B-1,5,4006381333931\n"  // changes nothing else: an update
      "Nut,N-1,,5012345678900\n"    // has it already: unchanged
      "Washer,W-1,3,96385074\n"     // a new item with an EAN-8
      "Spring,S-1,2,SHOP-12A\n"     // a shop's own code, taken as it is
      "Pin,P-1,1,\n";               // no code
  const json got = preview(text);
  EXPECT_THAT(warnings(got), IsEmpty());
  EXPECT_EQ(got["create"], 3);
  EXPECT_EQ(got["update"], 1);
  EXPECT_EQ(got["unchanged"], 1);
  EXPECT_EQ(got["barcodes"], 3);
  EXPECT_EQ(got["sample"][0]["changes"],
            json::parse(R"([{"field":"barcode","old":"10012345678902",)"
                        R"("new":"10012345678902, 4006381333931"}])"));
  EXPECT_EQ(got["sample"][2]["barcode"], "96385074");

  const json result = imported(text);
  EXPECT_EQ(result, json::parse(R"({"created":3,"updated":1,"unchanged":1,"barcodes":3})"));
  EXPECT_THAT(codes(),
              ElementsAre("Bolt|10012345678902|24", "Bolt|4006381333931|1", "Nut|5012345678900|1",
                          "Washer|96385074|1", "Spring|SHOP-12A|1"));
  EXPECT_EQ(db->text("SELECT count(*) FROM stock_log"), "0") << "a code books no movement";
  // The item is found by its new code, and the editor shows it after its case's.
  EXPECT_EQ(json::parse(ok("find_code", R"({"code":"4006381333931"})")),
            json::parse(R"({"id":)" + std::to_string(bolt) + R"(,"pack":1})"));
  EXPECT_EQ(json::parse(ok("get_item", json{{"id", bolt}}.dump()))["barcodes"],
            json::parse(R"([{"code":"10012345678902","pack":24},)"
                        R"({"code":"4006381333931","pack":1}])"));
  // The same file again adds nothing and doubles nothing.
  const json again = imported(text);
  EXPECT_EQ(again["barcodes"], 0);
  EXPECT_EQ(again["updated"], 0);
  EXPECT_EQ(codes().size(), 5u);
}

// -- What is refused, with a warning, the rest of the row imported -------------

TEST_F(ImportBarcodesTest, ACodeThatCannotBeTheRowsIsWarnedAboutAndLeftOut) {
  add_item({{"name", "Hammer"}, {"sku", "H-1"}, {"barcodes", {{{"code", "4006381333931"}}}}});
  add_item({{"name", "Drill"}, {"sku", "5012345678900"}});
  const std::string text =
      "Name,SKU,Qty,Barcode\n"
      "Claw hammer,CH-1,4,4006381333931\n"  // another stored item's barcode
      "Saw,SW-1,2,5012345678900\n"          // another stored item's SKU
      "Chisel,CS-1,1,4.00638E+12\n"         // rounded by a spreadsheet
      "Rasp,R-1,1,4006381333932\n"          // EAN-13, check digit 1
      "File,F-1,1,96385075\n"               // EAN-8, check digit 4
      "Plane,PL-1,1,036000291453\n"         // UPC-A, check digit 2
      "Crate,CR-1,1,10012345678903\n"       // GTIN-14, check digit 2
      "Level,L-1,1,8712345678906\n"         // given first here
      "Square,SQ-1,1,8712345678906\n"       // given again for another item
      "Clamp,CL-1,1,7612345678900\n"        // a later row's SKU
      "Vice,7612345678900,1,\n";
  const json got = preview(text);
  EXPECT_THAT(
      warnings(got),
      ElementsAre(
          "line 2: barcode 4006381333931 is already on Hammer, so it is not added to Claw hammer",
          "line 3: barcode 5012345678900 is already on Drill, so it is not added to Saw",
          "line 4: barcode 4.00638E+12 was rounded by a spreadsheet, its last digits lost, and "
          "is not imported",
          "line 5: the check digit of barcode 4006381333932 is wrong: it should be 1; the "
          "barcode is not imported",
          "line 6: the check digit of barcode 96385075 is wrong: it should be 4; the barcode is "
          "not imported",
          "line 7: the check digit of barcode 036000291453 is wrong: it should be 2; the barcode "
          "is not imported",
          "line 8: the check digit of barcode 10012345678903 is wrong: it should be 2; the "
          "barcode is not imported",
          "line 10: barcode 8712345678906 is given to Level on line 9, so it is not added to "
          "Square",
          "line 11: barcode 7612345678900 is already on Vice, so it is not added to Clamp"));
  EXPECT_THAT(got["errors"], IsEmpty());
  EXPECT_EQ(got["barcodes"], 1);
  const json result = imported(text);
  EXPECT_EQ(result["created"], 11) << "warnings never block the rows";
  EXPECT_EQ(result["barcodes"], 1);
  EXPECT_THAT(codes(), ElementsAre("Hammer|4006381333931|1", "Level|8712345678906|1"));
  EXPECT_EQ(db->text("SELECT quantity FROM inventory WHERE name='Claw hammer'"), "4");
}

// A row's warning about its SKU and one about its code are both said.
TEST_F(ImportBarcodesTest, ARowCanHaveAWarningAboutItsSkuAndOneAboutItsCode) {
  const json got = preview("Name,SKU,GTIN\nA,6.93217E+12,6.93217E+12\n");
  EXPECT_THAT(warnings(got),
              ElementsAre("line 2: SKU 6.93217E+12 looks rounded by a spreadsheet",
                          "line 2: barcode 6.93217E+12 was rounded by a spreadsheet, its last "
                          "digits lost, and is not imported"));
  EXPECT_EQ(got["more_warnings"], 0);
}

// A row that gives only a code cannot say which item it is for.
TEST_F(ImportBarcodesTest, ARowWithOnlyACodeIsAnError) {
  const json got = preview("Name,SKU,EAN\n,,4006381333931\n");
  ASSERT_EQ(got["errors"].size(), 1u);
  EXPECT_EQ(got["errors"][0]["message"], "line 2: a new item needs a name");
  EXPECT_EQ(got["barcodes"], 0);
}

// -- One transaction, one plan ---------------------------------------------------

TEST_F(ImportBarcodesTest, AFailingCodeWriteLeavesNothingOfTheImport) {
  add_item({{"name", "Bolt"}, {"sku", "B-1"}, {"quantity", 7}});
  // The store itself refuses the second code written.
  db->exec(
      "CREATE TRIGGER no_second BEFORE INSERT ON item_barcode "
      "WHEN (SELECT count(*) FROM item_barcode) >= 1 "
      "BEGIN SELECT RAISE(ABORT, 'no second code'); END");
  const std::string before = db->snapshot();
  const Reply reply = call("import_csv", json{{"text",
                                               "Name,SKU,Qty,EAN\nBolt,B-1,1,4006381333931\n"
                                               "Nut,N-1,2,5012345678900\n"},
                                              {"file_name", "stock.csv"}}
                                             .dump());
  EXPECT_FALSE(reply.ok);
  EXPECT_THAT(reply.text, HasSubstr("no second code"));
  EXPECT_EQ(db->snapshot(), before);
}

TEST_F(ImportBarcodesTest, ACodeTakenSinceThePreviewMakesItStale) {
  add_item({{"name", "Bolt"}, {"sku", "B-1"}});
  const auto nut = add_item({{"name", "Nut"}, {"sku", "N-1"}});
  const std::string text = "Name,SKU,EAN\nBolt,B-1,4006381333931\n";
  const std::string fingerprint = preview(text)["fingerprint"];
  const ToolRun run = run_invoke_tool(
      data_dir(), json{{"command", "save_item"},
                       {"args",
                        {{"item",
                          {{"id", nut},
                           {"name", "Nut"},
                           {"sku", "N-1"},
                           {"barcodes", {{{"code", "4006381333931"}, {"pack", 1}}}}}}}}}
                          .dump() +
                      "\n");
  ASSERT_EQ(run.exit_status, 0) << run.errors;
  const Reply reply =
      call("import_csv",
           json{{"text", text}, {"file_name", "stock.csv"}, {"fingerprint", fingerprint}}.dump());
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.text, "The stock changed since the preview; look at the preview again");
  EXPECT_THAT(codes(), ElementsAre("Nut|4006381333931|1"));
}

}  // namespace
}  // namespace corvantis::testing
