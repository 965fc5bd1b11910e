#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "commands/invoke.hpp"
#include "store/store.hpp"
#include "support/invoke_tool.hpp"
#include "support/raw_db.hpp"
#include "support/scripted_desktop.hpp"
#include "support/temp_dir.hpp"

#include "support/store_fixture.hpp"
#include "support/tmpfs.hpp"

namespace corvantis::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class ImportTest : public StoreTest {
 protected:
  json preview(const std::string& text) {
    return json::parse(
        ok("preview_import", json{{"text", text}, {"file_name", "stock.csv"}}.dump()));
  }
  Reply import(const std::string& text, const std::string& file_name = "stock.csv") {
    return call("import_csv", json{{"text", text}, {"file_name", file_name}}.dump());
  }
  json imported(const std::string& text, const std::string& file_name = "stock.csv") {
    const Reply reply = import(text, file_name);
    EXPECT_TRUE(reply.ok) << reply.text;
    return reply.ok ? json::parse(reply.text) : json();
  }
  // Every item as "name|sku|category|quantity|unit_cost|unit_price|low_stock|supplier|notes", by
  // id.
  std::vector<std::string> items() {
    return db->rows(
        "SELECT name,sku,category,quantity,unit_cost,unit_price,low_stock,supplier,notes "
        "FROM inventory ORDER BY id");
  }
  std::vector<std::string> movements() {
    return db->rows("SELECT item_id,change,reason FROM stock_log ORDER BY id");
  }
  std::vector<std::string> errors(const json& preview) {
    std::vector<std::string> out;
    for (const json& e : preview["errors"]) out.push_back(e["message"]);
    return out;
  }
  fs::path backups() const { return data_dir() / "backups"; }
};

// -- Reading --------------------------------------------------------------

struct Mapping {
  std::string header;
  std::vector<json> fields;  // per column, a key or null
};

TEST_F(ImportTest, HeaderNamesMapToFieldsWithoutCaseOrSurroundingSpace) {
  const std::vector<Mapping> cases = {
      {"Name,SKU,Category,Quantity,Unit Cost,Unit Price,Low Stock At,Stock Value (cost),Supplier,"
       "Notes",
       {"name", "sku", "category", "quantity", "unit_cost", "unit_price", "low_stock", nullptr,
        "supplier", "notes"}},
      {" name , CODE,Qty,cost,PRICE,Reorder Level,Vendor",
       {"name", "sku", "quantity", "unit_cost", "unit_price", "low_stock", "supplier"}},
      {"Name,Item code,Quantity on hand,Cost price,Sell price,Reorder point",
       {"name", "sku", "quantity", "unit_cost", "unit_price", "low_stock"}},
      {"Name,Barcode,On hand,Sale price,Min",
       {"name", "sku", "quantity", "unit_price", "low_stock"}},
      {"Name,Stock,Retail price,Minimum", {"name", "quantity", "unit_price", "low_stock"}},
      {"Name,Low-stock alert at", {"name", "low_stock"}},
      {"Product,Qty", {"name", "quantity"}},
      {"Item,Qty", {"name", "quantity"}},
      {"Description,Qty", {"name", "quantity"}},
      {"Item,Name,Description", {nullptr, "name", nullptr}},
      {"Product,Description", {"name", nullptr}},
      {"Name,Colour,Qty,Weight", {"name", nullptr, "quantity", nullptr}},
      {"Name,Cost,Unit Cost,SKU,Code", {"name", "unit_cost", nullptr, "sku", nullptr}},
  };
  for (const Mapping& c : cases) {
    const json got = preview(c.header + "\n");
    std::vector<json> fields;
    for (const json& column : got["columns"]) fields.push_back(column["field"]);
    EXPECT_EQ(fields, c.fields) << c.header;
  }
  EXPECT_EQ(preview(" Qty ,Name\n")["columns"][0]["header"], "Qty");
}

// Header rows of the product exports of the common shop and till systems,
// written here from their published layouts, and spreadsheets in seven
// languages: each recognised with no change by the user.
TEST_F(ImportTest, PublishedLayoutsAndOtherLanguagesAreRecognised) {
  struct Case {
    const char* reason;
    std::string header;
    // The recognised columns, header and field; every other column is not imported.
    std::vector<std::pair<std::string, std::string>> fields;
  };
  const Case cases[] = {
      {"Shopify products, the layout until 2024",
       "Handle,Title,Body (HTML),Vendor,Type,Tags,Published,Option1 Name,Option1 Value,"
       "Option2 Name,Option2 Value,Option3 Name,Option3 Value,Variant SKU,Variant Grams,"
       "Variant Inventory Tracker,Variant Inventory Qty,Variant Inventory Policy,"
       "Variant Fulfillment Service,Variant Price,Variant Compare At Price,"
       "Variant Requires Shipping,Variant Taxable,Variant Barcode,Image Src,Image Position,"
       "Image Alt Text,Gift Card,SEO Title,SEO Description,Variant Image,Variant Weight Unit,"
       "Variant Tax Code,Cost per item,Status",
       {{"Title", "name"},
        {"Vendor", "supplier"},
        {"Type", "category"},
        {"Variant SKU", "sku"},
        {"Variant Inventory Qty", "quantity"},
        {"Variant Price", "unit_price"},
        {"Variant Barcode", "barcode"},
        {"Cost per item", "unit_cost"}}},
      {"Shopify products, the current layout",
       "Title,URL handle,Description,Vendor,Product category,Type,Tags,"
       "Published on online store,Status,SKU,Barcode,Option1 name,Option1 value,Option2 name,"
       "Option2 value,Option3 name,Option3 value,Price,Compare-at price,Cost per item,Charge tax,"
       "Tax code,Inventory tracker,Inventory quantity,Continue selling when out of stock,"
       "Weight value (grams),Weight unit for display,Requires shipping,Fulfillment service,"
       "Product image URL,Image position,Image alt text,Variant image URL,Gift card,SEO title,"
       "SEO description",
       {{"Title", "name"},
        {"Vendor", "supplier"},
        {"Product category", "category"},
        {"SKU", "sku"},
        {"Barcode", "barcode"},
        {"Price", "unit_price"},
        {"Cost per item", "unit_cost"},
        {"Inventory quantity", "quantity"}}},
      {"WooCommerce products: the regular price, never the sale price; In stock? is a yes or no",
       "ID,Type,SKU,Name,Published,Is featured?,Visibility in catalog,Short description,"
       "Description,Date sale price starts,Date sale price ends,Tax status,Tax class,In stock?,"
       "Stock,Low stock amount,Backorders allowed?,Sold individually?,Weight (kg),Length (cm),"
       "Width (cm),Height (cm),Allow customer reviews?,Purchase note,Sale price,Regular price,"
       "Categories,Tags,Shipping class,Images,Download limit,Download expiry days,Parent,"
       "Grouped products,Upsells,Cross-sells,External URL,Button text,Position,"
       "Attribute 1 name,Attribute 1 value(s),Attribute 1 visible,Attribute 1 global",
       {{"SKU", "sku"},
        {"Name", "name"},
        {"Stock", "quantity"},
        {"Low stock amount", "low_stock"},
        {"Regular price", "unit_price"},
        {"Categories", "category"}}},
      {"Square item library with two locations: the first location's quantity",
       "Token,Item Name,Variation Name,SKU,Description,Categories,Reporting Category,SEO Title,"
       "SEO Description,Permalink,GTIN,Square Online Item Visibility,Item Type,Weight (lb),"
       "Shipping Enabled,Self-serve Ordering Enabled,Delivery Enabled,Pickup Enabled,Price,"
       "Online Sale Price,Archived,Sellable,Contains Alcohol,Stockable,"
       "Skip Detail Screen in POS,Option Name 1,Option Value 1,Default Unit Cost,"
       "Default Vendor Name,Default Vendor Code,Enabled Corner Shop,"
       "Current Quantity Corner Shop,New Quantity Corner Shop,Stock Alert Enabled Corner Shop,"
       "Stock Alert Count Corner Shop,Enabled High Street,Current Quantity High Street,"
       "New Quantity High Street,Stock Alert Enabled High Street,Stock Alert Count High Street,"
       "Tax - Sales Tax (8.5%)",
       {{"Item Name", "name"},
        {"SKU", "sku"},
        {"Categories", "category"},
        {"GTIN", "barcode"},
        {"Price", "unit_price"},
        {"Default Unit Cost", "unit_cost"},
        {"Default Vendor Name", "supplier"},
        {"Current Quantity Corner Shop", "quantity"},
        {"Stock Alert Count Corner Shop", "low_stock"}}},
      {"Loyverse items with two stores: per-store columns in brackets",
       "Handle,SKU,Name,Category,Description,Sold by weight,Option 1 name,Option 1 value,"
       "Option 2 name,Option 2 value,Option 3 name,Option 3 value,Cost,Barcode,"
       "SKU of included item,Quantity of included item,Track stock,"
       "Available for sale [Corner Shop],Price [Corner Shop],In stock [Corner Shop],"
       "Low stock [Corner Shop],Available for sale [High Street],Price [High Street],"
       "In stock [High Street],Low stock [High Street],Tax - VAT",
       {{"SKU", "sku"},
        {"Name", "name"},
        {"Category", "category"},
        {"Cost", "unit_cost"},
        {"Barcode", "barcode"},
        {"Price [Corner Shop]", "unit_price"},
        {"In stock [Corner Shop]", "quantity"},
        {"Low stock [Corner Shop]", "low_stock"}}},
      {"a till's snake_case products with the outlet's name appended",
       "id,handle,sku,composite_handle,composite_sku,composite_quantity,name,description,type,"
       "variant_option_one_name,variant_option_one_value,tags,supply_price,retail_price,"
       "tax_name,account_code,brand_name,supplier_name,supplier_code,active,track_inventory,"
       "inventory_Main,reorder_point_Main,restock_level_Main",
       {{"sku", "sku"},
        {"name", "name"},
        {"type", "category"},
        {"supply_price", "unit_cost"},
        {"retail_price", "unit_price"},
        {"supplier_name", "supplier"},
        {"inventory_Main", "quantity"},
        {"reorder_point_Main", "low_stock"}}},
      {"German",
       "Artikel;Artikelnummer;Warengruppe;Bestand;Einkaufspreis;Verkaufspreis;Mindestbestand;"
       "Lieferant;Bemerkung",
       {{"Artikel", "name"},
        {"Artikelnummer", "sku"},
        {"Warengruppe", "category"},
        {"Bestand", "quantity"},
        {"Einkaufspreis", "unit_cost"},
        {"Verkaufspreis", "unit_price"},
        {"Mindestbestand", "low_stock"},
        {"Lieferant", "supplier"},
        {"Bemerkung", "notes"}}},
      {"French, accents and a typographic apostrophe",
       "D\u00e9signation;R\u00e9f\u00e9rence;Cat\u00e9gorie;Quantit\u00e9;"
       "Prix d\u2019achat;Prix de vente;Seuil d'alerte;Fournisseur;Remarques",
       {{"D\u00e9signation", "name"},
        {"R\u00e9f\u00e9rence", "sku"},
        {"Cat\u00e9gorie", "category"},
        {"Quantit\u00e9", "quantity"},
        {"Prix d\u2019achat", "unit_cost"},
        {"Prix de vente", "unit_price"},
        {"Seuil d'alerte", "low_stock"},
        {"Fournisseur", "supplier"},
        {"Remarques", "notes"}}},
      {"Spanish",
       "Nombre;Referencia;Categor\u00eda;Cantidad;Precio de compra;Precio de venta;"
       "Stock m\u00ednimo;Proveedor;Observaciones",
       {{"Nombre", "name"},
        {"Referencia", "sku"},
        {"Categor\u00eda", "category"},
        {"Cantidad", "quantity"},
        {"Precio de compra", "unit_cost"},
        {"Precio de venta", "unit_price"},
        {"Stock m\u00ednimo", "low_stock"},
        {"Proveedor", "supplier"},
        {"Observaciones", "notes"}}},
      {"Italian: a description is the name when nothing else is",
       "Descrizione;Codice articolo;Categoria;Quantit\u00e0;Prezzo di acquisto;"
       "Prezzo di vendita;Scorta minima;Fornitore;Note",
       {{"Descrizione", "name"},
        {"Codice articolo", "sku"},
        {"Categoria", "category"},
        {"Quantit\u00e0", "quantity"},
        {"Prezzo di acquisto", "unit_cost"},
        {"Prezzo di vendita", "unit_price"},
        {"Scorta minima", "low_stock"},
        {"Fornitore", "supplier"},
        {"Note", "notes"}}},
      {"Dutch",
       "Omschrijving;Artikelnummer;Categorie;Voorraad;Inkoopprijs;Verkoopprijs;"
       "Minimale voorraad;Leverancier;Opmerkingen",
       {{"Omschrijving", "name"},
        {"Artikelnummer", "sku"},
        {"Categorie", "category"},
        {"Voorraad", "quantity"},
        {"Inkoopprijs", "unit_cost"},
        {"Verkoopprijs", "unit_price"},
        {"Minimale voorraad", "low_stock"},
        {"Leverancier", "supplier"},
        {"Opmerkingen", "notes"}}},
      {"Portuguese",
       "Nome;C\u00f3digo;Categoria;Quantidade;Pre\u00e7o de custo;Pre\u00e7o de venda;"
       "Estoque m\u00ednimo;Fornecedor;Observa\u00e7\u00f5es",
       {{"Nome", "name"},
        {"C\u00f3digo", "sku"},
        {"Categoria", "category"},
        {"Quantidade", "quantity"},
        {"Pre\u00e7o de custo", "unit_cost"},
        {"Pre\u00e7o de venda", "unit_price"},
        {"Estoque m\u00ednimo", "low_stock"},
        {"Fornecedor", "supplier"},
        {"Observa\u00e7\u00f5es", "notes"}}},
      {"case and surrounding punctuation",
       "*NAME*:,(qty),Unit_Cost.,\u00bbPREIS\u00ab",
       {{"*NAME*:", "name"},
        {"(qty)", "quantity"},
        {"Unit_Cost.", "unit_cost"},
        {"\u00bbPREIS\u00ab", "unit_price"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    const json got = preview(c.header + "\n");
    std::map<std::string, std::string> expected(c.fields.begin(), c.fields.end());
    for (const json& column : got["columns"]) {
      const auto found = expected.find(column["header"]);
      if (found == expected.end()) {
        EXPECT_TRUE(column["field"].is_null()) << column["header"] << " is " << column["field"];
      } else {
        EXPECT_EQ(column["field"], found->second) << column["header"];
        expected.erase(found);
      }
    }
    EXPECT_THAT(expected, IsEmpty()) << "columns not in the file";
  }
}

// The category and the low-stock level under the names published layouts
// of shop, till and stock programs give them, each beside a Name column.
TEST_F(ImportTest, CategoryAndReorderColumnsOfPublishedLayoutsAreRecognised) {
  struct Case {
    const char* layout;
    const char* header;
    const char* field;
  };
  const Case cases[] = {
      {"Lightspeed eCom product export", "Stock_Alert", "low_stock"},
      {"Lightspeed eCom import mapping", "Variant - Stock Alert Level", "low_stock"},
      {"Unleashed inventory details", "Min Stock Level", "low_stock"},
      {"Eptura inventory template", "Re-Order Level", "low_stock"},
      {"Counterpoint item extract", "Reorder", "low_stock"},
      {"Lightspeed K-Series stock levels", "Accounting Group", "category"},
      {"DDI Inform product import", "Web Category", "category"},
      {"DDI Inform product import", "Product Line", "category"},
      {"WooCommerce product export", "Low stock amount", "low_stock"},
      {"Loyverse item export", "Low stock [Main]", "low_stock"},
  };
  for (const Case& c : cases) {
    const json got = preview(std::string("Name,") + c.header + "\n");
    EXPECT_EQ(got["columns"][1]["field"], json(c.field)) << c.layout << ": " << c.header;
  }
}

// A title beats a description, a regular price a sale or compare-at price;
// further quantity columns are offered as "also".
TEST_F(ImportTest, TheBetterNamedColumnWinsAndTheOthersAreOffered) {
  const json got = preview(
      "Description,Sale price,In stock [A],Title,Compare-at price,Price,In stock [B],Qty\n");
  std::vector<json> fields;
  std::vector<json> also;
  for (const json& column : got["columns"]) {
    fields.push_back(column["field"]);
    also.push_back(column["also"]);
  }
  EXPECT_EQ(fields, (std::vector<json>{nullptr, nullptr, "quantity", "name", nullptr, "unit_price",
                                       nullptr, nullptr}));
  EXPECT_EQ(also, (std::vector<json>{"name", "unit_price", nullptr, nullptr, "unit_price", nullptr,
                                     "quantity", "quantity"}));
}

TEST_F(ImportTest, HtmlTextIsNeverAName) {
  // The only name-like column holds HTML: the file has no name.
  EXPECT_EQ(import("Description,Qty\n\"<p>A <b>fine</b> candle</p>\",2\n").text,
            "The file has no Name column");
  // Plain descriptions still name items when nothing else does.
  imported("Description,Qty\nFine candle,2\n");
  EXPECT_THAT(items(), ElementsAre("Fine candle|||2|0|0|0||"));
}

// Variant rows become one item each, named "Product – Variant" unless the
// variant is the default; rows with nothing to import are skipped, not errors.
TEST_F(ImportTest, VariantRowsAreItemsAndImageRowsAreSkipped) {
  struct Case {
    const char* reason;
    std::string text;
    std::vector<std::string> items;
    int skipped;
  };
  const Case cases[] = {
      {"Shopify: variant rows leave the product's cells blank; an image-only row",
       "Handle,Title,Vendor,Type,Option1 Name,Option1 Value,Variant SKU,Variant Inventory Qty,"
       "Variant Price,Image Src\n"
       "shirt,Cotton Shirt,Acme,Shirts,Size,Small,SH-S,3,20.00,http://shop/1.jpg\n"
       "shirt,,,,,Large,SH-L,5,22.00,http://shop/2.jpg\n"
       "shirt,,,,,,,,,http://shop/3.jpg\n"
       "mug,Mug,Potter,Home > Kitchen,Title,Default Title,MUG-1,7,8.50,\n",
       {"Cotton Shirt \u2013 Small|SH-S|Shirts|3|0|20|0|Acme|",
        "Cotton Shirt \u2013 Large|SH-L|Shirts|5|0|22|0|Acme|",
        "Mug|MUG-1|Kitchen|7|0|8.5|0|Potter|"},
       1},
      {"Square: an item name with a variation name on every row; Regular is the default",
       "Item Name,Variation Name,SKU,Price,Current Quantity Corner Shop\n"
       "Candle,Regular,C-1,4.00,10\nSoap,Lavender,S-L,3.00,2\nSoap,Rose,S-R,3.00,1\n",
       {"Candle|C-1||10|0|4|0||", "Soap \u2013 Lavender|S-L||2|0|3|0||",
        "Soap \u2013 Rose|S-R||1|0|3|0||"},
       0},
      {"a row with only notes has nothing to import",
       "Name,SKU,Qty,Notes\nBolt,B-1,2,\n,,,see\n",
       {"Bolt|B-1||2|0|0|0||"},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    db->exec("DELETE FROM inventory");
    const json got = preview(c.text);
    EXPECT_THAT(errors(got), IsEmpty());
    EXPECT_EQ(got["skipped"], c.skipped);
    imported(c.text);
    EXPECT_EQ(items(), c.items);
  }
}

TEST_F(ImportTest, CategoryPathsKeepTheirLastPart) {
  imported("Name,Category\nA,Home > Candles\nB,Garden>Tools > Spades\nC,Toys\n");
  EXPECT_THAT(items(),
              ElementsAre("A||Candles|0|0|0|0||", "B||Spades|0|0|0|0||", "C||Toys|0|0|0|0||"));
}

TEST_F(ImportTest, ASkuASpreadsheetRoundedIsImportedWithAWarning) {
  const std::string text = "Name,SKU\nA,6.93217E+12\nB,4006381333931\nC,1E+5\nD,E+5\n";
  const json got = preview(text);
  std::vector<std::string> warnings;
  for (const json& w : got["warnings"]) warnings.push_back(w["message"]);
  EXPECT_THAT(warnings, ElementsAre("line 2: SKU 6.93217E+12 looks rounded by a spreadsheet",
                                    "line 4: SKU 1E+5 looks rounded by a spreadsheet"));
  EXPECT_THAT(errors(got), IsEmpty());
  EXPECT_EQ(imported(text)["created"], 4) << "warnings never block";
  EXPECT_EQ(db->text("SELECT sku FROM inventory WHERE name='A'"), "6.93217E+12");
}

// The same file without and then with its SKU column would make a second
// Hammer: the preview says so (the search's case rule for names), and a row
// that finds its item makes no warning.
TEST_F(ImportTest, ANewItemNamedLikeAStoredOneIsWarnedAbout) {
  imported("Name,Quantity\nHammer,3\nsaw,1\n");
  const std::string text = "SKU,Name,Quantity\nH-1,Hammer,3\nS-2, Saw ,1\nN-3,Nail,9\n";
  const json got = preview(text);
  std::vector<std::string> warnings;
  for (const json& w : got["warnings"]) warnings.push_back(w["message"]);
  EXPECT_THAT(
      warnings,
      ElementsAre("line 2: a second item named Hammer would be made; the stored one has no SKU",
                  "line 3: a second item named Saw would be made; the stored one has no SKU"));
  EXPECT_EQ(got["create"], 3);
  EXPECT_EQ(imported(text)["created"], 3) << "warnings never block";
  // Now each has a SKU of its own; the same file again finds them.
  EXPECT_THAT(preview(text)["warnings"], IsEmpty());
}

// On the user's word a row that would make a twin updates the stored item
// of its name instead, in the same import; only where that is no guess: one
// stored item of the name, not both with SKUs, not one an earlier row
// updates.
TEST_F(ImportTest, ARowCanUpdateTheStoredItemOfItsNameInsteadOfMakingATwin) {
  imported("Name,Quantity\nHammer,3\nsaw,1\n");
  const auto drill = add_item({{"name", "Drill"}, {"sku", "D-1"}});
  const std::string text = "SKU,Name,Quantity\nH-1,Hammer,4\nS-2,Saw,1\nN-3,Nail,9\nD-2,Drill,1\n";
  const auto with = [&](const char* command, const char* namesakes) {
    return call(command,
                json{{"text", text}, {"file_name", "stock.csv"}, {"namesakes", namesakes}}.dump());
  };
  const json offered = preview(text);
  EXPECT_EQ(offered["namesakes"], 2) << "Hammer and Saw; the Drills have SKUs of their own";
  EXPECT_EQ(offered["update_namesakes"], false);
  EXPECT_EQ(offered["create"], 4);

  const json chosen = json::parse(with("preview_import", "update").text);
  EXPECT_EQ(chosen["update_namesakes"], true);
  EXPECT_EQ(chosen["create"], 2);
  EXPECT_EQ(chosen["update"], 2);
  std::vector<std::string> warnings;
  for (const json& w : chosen["warnings"]) warnings.push_back(w["message"]);
  EXPECT_THAT(warnings, ElementsAre("line 5: a second item named Drill would be made; the stored "
                                    "one has SKU D-1"));
  EXPECT_EQ(chosen["sample"][0]["changes"],
            (json::array({{{"field", "sku"}, {"old", ""}, {"new", "H-1"}},
                          {{"field", "quantity"}, {"old", 3}, {"new", 4}}})));
  EXPECT_EQ(json::parse(with("preview_import", "create").text)["create"], 4);

  const Reply reply = with("import_csv", "update");
  ASSERT_TRUE(reply.ok) << reply.text;
  EXPECT_EQ(json::parse(reply.text), (json{{"created", 2}, {"updated", 2}, {"unchanged", 0}}));
  EXPECT_THAT(items(),
              ElementsAre("Hammer|H-1||4|0|0|0||", "Saw|S-2||1|0|0|0||", "Drill|D-1||0|0|0|0||",
                          "Nail|N-3||9|0|0|0||", "Drill|D-2||1|0|0|0||"));
  EXPECT_THAT(movements(), ElementsAre("1|1|Import · stock.csv"));
  EXPECT_EQ(preview(text)["namesakes"], 0) << "each found by its SKU now";
  EXPECT_EQ(drill, 3);

  struct Case {
    std::string file;
    std::vector<std::string> actions;  // per row, with namesakes updated
    std::vector<std::string> errors;
    const char* reason;
  };
  const Case cases[] = {
      {"SKU,Name\nX-1,Nail\n", {"create"}, {}, "both have SKUs"},
      {"SKU,Name\nX-1,Screw\nX-2,SCREW\n",
       {"update", "create"},
       {},
       "a second row of the name makes a new item"},
      {"SKU,Name\nX-1,Screw\n,Screw\n",
       {"update", "error"},
       {"line 3: the same item as line 2"},
       "a row found by name after its namesake was taken"},
      {"SKU,Name\nX-1,Bolt\n", {"create"}, {}, "two stored items of the name"},
  };
  add_item({{"name", "Screw"}});
  add_item({{"name", "Bolt"}});
  add_item({{"name", "bolt"}});
  for (const Case& c : cases) {
    const json got = json::parse(
        call("preview_import",
             json{{"text", c.file}, {"file_name", "x.csv"}, {"namesakes", "update"}}.dump())
            .text);
    std::vector<std::string> actions;
    for (const json& row : got["sample"]) actions.push_back(row["action"]);
    EXPECT_EQ(actions, c.actions) << c.reason;
    EXPECT_EQ(errors(got), c.errors) << c.reason;
  }
  EXPECT_THAT(error("preview_import", R"({"text":"Name\n","file_name":"","namesakes":"yes"})"),
              HasSubstr("invalid args `namesakes` for command `preview_import`: expected "
                        "\"update\" or \"create\""));
}

// The user's choice of fields, one key or null per column.
TEST_F(ImportTest, TheColumnsArgumentChoosesEachColumnsField) {
  const std::string text = "Item,Stock A,Stock B,Note\nBolt,5,7,x\n";
  const auto with = [&](const json& columns) {
    return call("preview_import",
                json{{"text", text}, {"file_name", "x.csv"}, {"columns", columns}}.dump());
  };
  const json got = json::parse(with(json{"name", nullptr, "quantity", nullptr}).text);
  std::vector<json> fields;
  for (const json& column : got["columns"]) fields.push_back(column["field"]);
  EXPECT_EQ(fields, (std::vector<json>{"name", nullptr, "quantity", nullptr}));
  struct Refused {
    json columns;
    std::string error;
  };
  for (const Refused& r : {
           Refused{json{"name", "quantity", "quantity", nullptr},
                   "Quantity is chosen for two columns"},
           Refused{json{"name", nullptr}, "The choice of fields has 2 columns; the file has 4"},
           Refused{json{"name", "colour", nullptr, nullptr}, "There is no field \"colour\""},
       }) {
    EXPECT_EQ(with(r.columns).text, r.error) << r.columns;
  }
  // A choice without a name is previewed with its columns and nothing else,
  // and cannot be imported.
  const json nameless = json::parse(with(json{nullptr, "quantity", nullptr, "notes"}).text);
  EXPECT_EQ(nameless["refused"], "The file has no Name column");
  EXPECT_EQ(nameless["columns"][1]["field"], "quantity");
  EXPECT_EQ(nameless["sample"], json::array());
  EXPECT_THAT(error("preview_import", R"({"text":"Name\n","file_name":"","columns":[5]})"),
              HasSubstr("invalid args `columns` for command `preview_import`"));
  // The import writes with the same choice.
  EXPECT_TRUE(call("import_csv", json{{"text", text},
                                      {"file_name", "x.csv"},
                                      {"columns", {"name", nullptr, "quantity", "notes"}}}
                                     .dump())
                  .ok);
  EXPECT_THAT(items(), ElementsAre("Bolt|||7|0|0|0||x"));

  // The choice is remembered for this header row and offered next time.
  const json again = preview("Item,Stock A,Stock B,Note\nNut,1,2,y\n");
  EXPECT_EQ(again["columns_from"], "remembered");
  fields.clear();
  for (const json& column : again["columns"]) fields.push_back(column["field"]);
  EXPECT_EQ(fields, (std::vector<json>{"name", nullptr, "quantity", "notes"}));
  EXPECT_EQ(preview("Item,Stock A,Note\nNut,1,y\n")["columns_from"], "recognised")
      << "another header row";
  EXPECT_EQ(json::parse(with(json{"name", nullptr, nullptr, nullptr}).text)["columns_from"],
            "chosen");
}

// The preview of a file no column of which gives the name shows its columns,
// so the user can choose the name's; nothing is planned and the import fails.
TEST_F(ImportTest, AFileWithoutANameColumnIsRefused) {
  for (const char* header : {"SKU,Qty\nB-1,5\n", "Handle,Qty\n", "Names,Qty\n"}) {
    const json got = preview(header);
    EXPECT_EQ(got["refused"], "The file has no Name column") << header;
    EXPECT_EQ(got["columns"].size(), 2U) << header;
    EXPECT_EQ(got["columns"][1]["field"], "quantity") << header;
    for (const char* count : {"create", "update", "unchanged", "skipped"}) {
      EXPECT_EQ(got[count], 0) << header << count;
    }
    EXPECT_EQ(got["sample"], json::array()) << header;
    EXPECT_EQ(import(header).text, "The file has no Name column");
  }
  EXPECT_THAT(items(), IsEmpty());
  // A file that names its items answers no refusal.
  EXPECT_FALSE(preview("Name,Qty\nBolt,5\n").contains("refused"));
}

struct NumberCell {
  std::string cell;
  double value;
};

TEST_F(ImportTest, NumbersArePlainDecimalsWithAnOptionalCurrencySymbol) {
  const std::vector<NumberCell> cases = {
      {"5", 5},
      {" 5 ", 5},
      {"+5", 5},
      {"-5", -5},
      {"2.50", 2.5},
      {".5", 0.5},
      {"5.", 5},
      {"0", 0},
      {"$5", 5},
      {"$ 5", 5},
      {"-$5.25", -5.25},
      {"$-5.25", -5.25},
      {"€5", 5},
      {"£5", 5},
      {"C$5", 5},
      {"A$5", 5},
      {"₦5", 5},
      {"R5", 5},
      {"R 5", 5},
      {"KSh 5", 5},
      {"GH₵5", 5},
      {"CFA 5", 5},
      {"₹5", 5},
      {"MX$5", 5},
      {"R$5", 5},
      {"¥5", 5},
      {"₱5", 5},
      {"\u00A05\u00A0", 5},
      {"0.1", 0.1},
      {"1234567.8901234567", 1234567.8901234567},
      {"100000000000000000000", 1e20},
      {"0.00000015", 1.5e-7},
  };
  for (const NumberCell& c : cases) {
    const std::string name = "n" + std::to_string(&c - cases.data());
    const json got = imported("Name,Quantity\n" + name + ",\"" + c.cell + "\"\n");
    EXPECT_EQ(got["created"], 1) << c.cell;
    EXPECT_EQ(db->real("SELECT quantity FROM inventory WHERE name='" + name + "'"), c.value)
        << c.cell;
  }
}

TEST_F(ImportTest, AnythingElseInANumberColumnIsARowErrorNamingLineColumnAndText) {
  const std::vector<std::string> cells = {
      "about 5", "5 US", "$5$",  "$$5", "--5", "+-5", "1e5",  "1,2345.5", "12 34", "0x10",
      "nan",     "inf",  "five", ".",   "$",   "-",   "5..2", "2,50",     "(5)",   "US$5",
  };
  std::string text = "Name,Qty\n";
  for (std::size_t i = 0; i < cells.size(); ++i) {
    text += "n" + std::to_string(i) + ",\"" + cells[i] + "\"\n";
  }
  const json got = preview(text);
  std::vector<std::string> expected;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    expected.push_back("line " + std::to_string(i + 2) + ": Qty \"" + cells[i] +
                       "\" is not a number");
  }
  EXPECT_EQ(errors(got), expected);
  EXPECT_EQ(got["create"], 0);
}

TEST_F(ImportTest, ANumberBeyondTheDoubleRangeIsOutOfRange) {
  const std::string huge = "1" + std::string(400, '0');
  const json got = preview("Name,Cost\nBolt," + huge + "\n");
  EXPECT_THAT(errors(got),
              ElementsAre("line 2: Cost \"" + huge.substr(0, 40) + "\u2026\" is out of range"));
  // Finite on its own, but quantity × cost has no stock value.
  EXPECT_THAT(errors(preview("Name,Qty,Cost\nBolt,1" + std::string(200, '0') + ",1" +
                             std::string(200, '0') + "\n")),
              ElementsAre("line 2: stock value is out of range"));
}

// Each number column's decimal mark is decided from all its cells; the
// preview tells how each was read.
TEST_F(ImportTest, NumbersAsPeopleWriteThem) {
  struct Case {
    char delimiter;
    std::vector<std::string> cells;  // one number column, top to bottom
    std::vector<double> values;
    const char* decimal;
    const char* reason;
  };
  const Case cases[] = {
      {',', {"1,200", "3.50"}, {1200, 3.5}, "point", "a point before two digits settles it"},
      {';', {"1.250", "2,5"}, {1250, 2.5}, "comma", "a comma before one digit settles it"},
      {',', {"1.250", "7,5"}, {1250, 7.5}, "comma", "in a comma file as well"},
      {',', {"1.234,56"}, {1234.56}, "comma", "both marks: the last is the decimal"},
      {';', {"1,234.56"}, {1234.56}, "point", "both marks, semicolon file"},
      {',', {"1.000.000", "5"}, {1e6, 5}, "comma", "a mark twice is a thousands mark"},
      {',', {"1,200", "15,000"}, {1200, 15000}, "point", "undecided: a comma file, points"},
      {';', {"1.250", "2.000"}, {1250, 2000}, "comma", "undecided: a semicolon file, commas"},
      {'\t', {"2,50"}, {2.5}, "comma", "a tab file: two digits after the comma"},
      {',', {"1 250,00", "3\u00A0000,5"}, {1250, 3000.5}, "comma", "spaces between thousands"},
      {',',
       {"$3.20", "3.20 USD", "EUR 4", "\u20AC 2", "4.5\u20AC"},
       {3.2, 3.2, 4, 2, 4.5},
       "point",
       "currency before or after, symbol or ISO code, with or without a space"},
      {';',
       {"1,79 \u20AC", "R$ 10,00", "2,5 GBP", "1,79\u20AC"},
       {1.79, 10, 2.5, 1.79},
       "comma",
       "the same with decimal commas"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    db->exec("DELETE FROM inventory");
    const std::string d(1, c.delimiter);
    std::string text = "Name" + d + "Qty\n";
    for (std::size_t i = 0; i < c.cells.size(); ++i) {
      text += "n" + std::to_string(i) + d + "\"" + c.cells[i] + "\"\n";
    }
    const json got = preview(text);
    EXPECT_THAT(errors(got), IsEmpty());
    EXPECT_EQ(got["columns"][1]["decimal"], c.decimal);
    imported(text);
    for (std::size_t i = 0; i < c.values.size(); ++i) {
      EXPECT_EQ(db->real("SELECT quantity FROM inventory WHERE name='n" + std::to_string(i) + "'"),
                c.values[i])
          << c.cells[i];
    }
  }
  // Once decided, a cell written the other way is an error.
  EXPECT_THAT(errors(preview("Name;Qty\nBolt;1,5\nNut;2.25\n")),
              ElementsAre("line 3: Qty \"2.25\" is not a number"));
}

TEST_F(ImportTest, TextCellsAreStoredExactlyAsWritten) {
  const std::string notes = "  line one,\r\nline \"two\"\nthird\t=SUM(A1) · 漢字  ";
  std::string quoted;
  for (char c : notes) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  imported("\xEF\xBB\xBFName,Category,Notes\r\n  Bolt  ,=Tools,\"" + quoted + "\"\r\n");
  EXPECT_THAT(items(), ElementsAre("  Bolt  ||=Tools|0|0|0|0||" + notes));
}

TEST_F(ImportTest, ErrorLinesAreWhereTheRowStartsInTheFile) {
  const json got =
      preview("Name,Notes,Qty\n\nA,\"two\nlines\",1\n\r\nB,\"x\",bad\nC,\"y\nz\",1\n,,1\n");
  EXPECT_THAT(errors(got), ElementsAre("line 6: Qty \"bad\" is not a number",
                                       "line 9: a new item needs a name"));
  EXPECT_EQ(got["rows"], 4);
}

// -- Matching ---------------------------------------------------------------

TEST_F(ImportTest, ARowWithASkuUpdatesTheItemWithThatSku) {
  add_item({{"name", "Old name"}, {"sku", " B-1 "}, {"quantity", 3}});
  add_item({{"name", "Bolt"}, {"sku", ""}, {"quantity", 1}});
  const json got = imported("Name,SKU\nBolt,B-1\n");
  EXPECT_EQ(got, (json{{"created", 0}, {"updated", 1}, {"unchanged", 0}}));
  // Found by the trimmed SKU, the item takes the file's name and SKU.
  EXPECT_THAT(items(), ElementsAre("Bolt|B-1||3|0|0|0||", "Bolt|||1|0|0|0||"));
}

// One SKU rule everywhere: trimmed, ASCII letters compared without case; an
// item found keeps its own spelling (trimmed), a new item stores the SKU trimmed.
TEST_F(ImportTest, SkusMatchByTheOneRuleAndAreStoredTrimmed) {
  struct Case {
    std::string stored;  // the store's item "Old" has this SKU; empty: no item
    std::string file;    // the file's SKU cell for "New"
    std::vector<std::string> expected;
    const char* reason;
  };
  const Case cases[] = {
      {"ABC-1", "abc-1 ", {"New|ABC-1||5|0|0|0||"}, "case and spaces: the same SKU"},
      {" B-1 ", "B-1", {"New|B-1||5|0|0|0||"}, "a stored SKU with spaces is trimmed"},
      {"", "  N-1\t", {"New|N-1||5|0|0|0||"}, "a new item's SKU is stored trimmed"},
      {"\u00C4B",
       "\u00E4b",
       {"New|\u00C4B||5|0|0|0||"},
       "letters beyond ASCII ignore case too; the stored spelling stays"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    db->exec("DELETE FROM inventory");
    if (!c.stored.empty()) add_item({{"name", "Old"}, {"sku", c.stored}});
    imported("Name,SKU,Quantity\nNew,\"" + c.file + "\",5\n");
    EXPECT_EQ(items(), c.expected);
  }
}

TEST_F(ImportTest, ASkuNoItemHasCreatesAnItem) {
  add_item({{"name", "Bolt"}, {"sku", "B-1"}});
  EXPECT_EQ(imported("Name,SKU\nBolt,B-2\n")["created"], 1);
  EXPECT_EQ(items().size(), 2u);
}

TEST_F(ImportTest, ARowWithoutSkuUpdatesTheOnlyItemOfThatNameWithoutSku) {
  add_item({{"name", " Bolt "}, {"sku", "  "}, {"quantity", 1}});
  add_item({{"name", "Bolt"}, {"sku", "B-9"}, {"quantity", 2}});
  const json got = imported("Name,SKU,Qty\nBolt,,5\n");
  EXPECT_EQ(got["updated"], 1);
  EXPECT_THAT(items(), ElementsAre("Bolt|  ||5|0|0|0||", "Bolt|B-9||2|0|0|0||"));
}

TEST_F(ImportTest, AKeyThatFindsTwoItemsIsARowError) {
  add_item({{"name", "A"}, {"sku", "B-1"}});
  add_item({{"name", "B"}, {"sku", " B-1"}});
  add_item({{"name", "Nut"}});
  add_item({{"name", " Nut"}});
  const json got = preview("Name,SKU\nX,B-1\nNut,\n");
  EXPECT_THAT(errors(got), ElementsAre("line 2: 2 items have the SKU \"B-1\"",
                                       "line 3: 2 items have the name \"Nut\""));
}

TEST_F(ImportTest, TheSameKeyTwiceInTheFileIsAnErrorOnTheSecond) {
  const json got = preview("Name,SKU\nA,B-1\nB, B-1 \nNut,\n Nut ,\nC,B-1\nNut,N-1\n");
  EXPECT_THAT(errors(got), ElementsAre("line 3: same SKU as line 2", "line 5: same name as line 4",
                                       "line 6: same SKU as line 2"));
  EXPECT_EQ(got["create"], 3);
}

TEST_F(ImportTest, ANewItemNeedsAName) {
  add_item({{"name", "Bolt"}, {"sku", "B-1"}});
  const json got = preview("Name,SKU,Qty\n,B-1,4\n,B-2,4\n  ,B-3,1\n,,5\n");
  EXPECT_THAT(errors(got),
              ElementsAre("line 3: a new item needs a name", "line 4: a new item needs a name",
                          "line 5: a new item needs a name"));
  EXPECT_EQ(got["update"], 1) << "an existing item keeps its name";
}

TEST_F(ImportTest, BlankCellsAndMissingColumnsLeaveValuesAndNewItemsGetTheEditorsDefaults) {
  add_item({{"name", "Bolt"},
            {"sku", "B-1"},
            {"category", "Fixings"},
            {"quantity", 7},
            {"unit_cost", 0.5},
            {"unit_price", 1},
            {"low_stock", 2},
            {"supplier", "Acme"},
            {"notes", "zinc"}});
  const json got = imported("Name,SKU,Category,Qty,Cost,Notes\n,B-1,  ,, ,Steel\nNut,,,,,\n");
  EXPECT_EQ(got, (json{{"created", 1}, {"updated", 1}, {"unchanged", 0}}));
  EXPECT_THAT(items(), ElementsAre("Bolt|B-1|Fixings|7|0.5|1|2|Acme|Steel", "Nut|||0|0|0|0||"));
}

TEST_F(ImportTest, ARowThatChangesNothingIsUnchangedAndWritesNothing) {
  add_item({{"name", "Bolt"}, {"sku", "B-1"}, {"quantity", 7}, {"unit_cost", 0.1}});
  db->exec("UPDATE inventory SET updated_at='2020-01-01 00:00:00'");
  const std::string before = db->snapshot();
  const json got = imported("Name,SKU,Qty,Cost,Notes\nBolt,B-1,7,0.1,\n");
  EXPECT_EQ(got, (json{{"created", 0}, {"updated", 0}, {"unchanged", 1}}));
  EXPECT_EQ(db->snapshot(), before);
  EXPECT_FALSE(fs::exists(backups())) << "no backup when nothing is written";
}

TEST_F(ImportTest, AChangedQuantityIsWrittenAsAMovementOfTheChange) {
  const auto bolt = add_item({{"name", "Bolt"}, {"sku", "B-1"}, {"quantity", 7}});
  const auto nut = add_item({{"name", "Nut"}, {"quantity", 2.5}});
  add_item({{"name", "Washer"}, {"quantity", 1}});
  imported("Name,SKU,Qty,Cost\nBolt,B-1,4.5,\nNut,,2.5,3\nWasher,,1,\nScrew,,10,\n",
           " march count.csv ");
  EXPECT_THAT(movements(), ElementsAre(std::to_string(bolt) + "|-2.5|Import · march count.csv"));
  EXPECT_EQ(db->real("SELECT unit_cost FROM inventory WHERE id=" + std::to_string(nut)), 3);
  EXPECT_EQ(db->text("SELECT count(*) FROM stock_log WHERE item_id=4"), "0")
      << "a new item is created as save_item creates it, without a movement";

  imported("Name,SKU,Qty\nBolt,B-1,5\n", "   ");
  EXPECT_EQ(movements().back(), std::to_string(bolt) + "|0.5|Import");
}

// A second import of an updated export would take back the sales booked
// since the first: the preview counts the items whose quantity the file
// changes and which have moved since their last quantity by import, and
// the user may take quantities for new items only, a choice remembered
// with the header row.
TEST_F(ImportTest, QuantitiesOlderThanTheStoresMovementsAreCountedAndCanBeLeft) {
  imported(
      "SKU,Name,Qty\nS-1,Sold,5\nR-1,Received,5\nU-1,Untouched,5\nI-1,Imported,5\n"
      "E-1,Equal,5\n");
  const auto hand = add_item({{"name", "Hand"}, {"sku", "H-1"}, {"quantity", 5}});
  const auto book = [&](std::int64_t id, double change) {
    ok("adjust_stock", json{{"id", id}, {"change", change}, {"reason", "Sold"}}.dump());
  };
  book(1, -1);
  book(2, 3);
  book(4, -1);
  imported("SKU,Name,Qty\nI-1,Imported,2\n", "recount.csv");
  book(5, -1);
  book(hand, -1);

  struct Case {
    const char* row;
    bool older;
    const char* reason;
  };
  const Case cases[] = {
      {"S-1,Sold,5", true, "sold since the import"},
      {"R-1,Received,5", true, "received since the import"},
      {"U-1,Untouched,7", false, "no movement since the import"},
      {"I-1,Imported,6", false, "its last quantity change was by import"},
      {"E-1,Equal,4", false, "the file gives the quantity the store has"},
      {"H-1,Hand,5", true, "made by hand and sold, never imported"},
      {"N-1,New,3", false, "a new item"},
  };
  std::string text = "SKU,Name,Qty\n";
  for (const Case& c : cases) text += std::string(c.row) + "\n";
  const json got = preview(text);
  EXPECT_EQ(got["older_quantities"], 3);
  EXPECT_EQ(got["new_quantities_only"], false);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(got["sample"][i].value("older", false), cases[i].older) << cases[i].reason;
  }

  // For new items only: the stored items keep their quantities.
  const auto with = [&](const char* command, const char* quantities) {
    return call(command,
                json{{"text", text}, {"file_name", "web.csv"}, {"quantities", quantities}}.dump());
  };
  const json only_new = json::parse(with("preview_import", "new").text);
  EXPECT_EQ(only_new["new_quantities_only"], true);
  EXPECT_EQ(only_new["older_quantities"], 3) << "still said";
  EXPECT_EQ(only_new["create"], 1);
  EXPECT_EQ(only_new["update"], 0);
  const std::vector<std::string> moved = movements();
  ASSERT_TRUE(with("import_csv", "new").ok);
  EXPECT_EQ(movements(), moved);
  EXPECT_EQ(db->rows("SELECT name||'|'||printf('%g', quantity) FROM inventory ORDER BY id"),
            (std::vector<std::string>{"Sold|4", "Received|8", "Untouched|5", "Imported|2",
                                      "Equal|4", "Hand|4", "New|3"}));
  // Remembered for this header row; a choice given overrides it.
  EXPECT_EQ(preview(text)["new_quantities_only"], true);
  EXPECT_EQ(json::parse(with("preview_import", "all").text)["update"], 5);
  EXPECT_EQ(preview("SKU,Name,Quantity\nS-1,Sold,5\n")["new_quantities_only"], false)
      << "another header row";

  // Every quantity taken: the file's become the items' last by import, so
  // only a sale after it makes the file older again.
  ASSERT_TRUE(with("import_csv", "all").ok);
  EXPECT_EQ(db->text("SELECT quantity FROM inventory WHERE sku='S-1'"), "5");
  book(1, -1);
  book(3, 2);
  const json after = preview("SKU,Name,Qty\nS-1,Sold,5\nR-1,Received,6\nH-1,Hand,4\n");
  EXPECT_EQ(after["new_quantities_only"], false);
  EXPECT_EQ(after["older_quantities"], 1) << "Sold; not Received nor Hand, taken by the import";
  EXPECT_THAT(error("preview_import", R"({"text":"Name\n","file_name":"","quantities":1})"),
              HasSubstr("invalid args `quantities` for command `preview_import`"));
}

TEST_F(ImportTest, UpdatesTouchUpdatedAtAndKeepCreatedAt) {
  add_item({{"name", "Bolt"}, {"sku", "B-1"}});
  db->exec(
      "UPDATE inventory SET created_at='2020-01-01 00:00:00', updated_at='2020-01-01 00:00:00'");
  imported("Name,SKU,Category\nBolt,B-1,Fixings\n");
  EXPECT_EQ(db->text("SELECT created_at FROM inventory"), "2020-01-01 00:00:00");
  EXPECT_GE(db->text("SELECT updated_at FROM inventory"), now_utc().substr(0, 10));
}

// -- All or nothing ---------------------------------------------------------

TEST_F(ImportTest, AnyRowErrorImportsNothing) {
  add_item({{"name", "Bolt"}, {"sku", "B-1"}, {"quantity", 7}});
  const std::string before = db->snapshot();
  Reply reply = import("Name,SKU,Qty\nBolt,B-1,1\nNut,,2\nWasher,,lots\n");
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.text, "Nothing was imported: 1 row has errors");
  reply = import("Name,SKU,Qty\nBolt,B-1,x\nNut,,2\nWasher,,lots\n");
  EXPECT_EQ(reply.text, "Nothing was imported: 2 rows have errors");
  EXPECT_EQ(db->snapshot(), before);
  EXPECT_FALSE(fs::exists(backups()));
}

TEST_F(ImportTest, ABeforeImportBackupHoldsTheStoreAsItWas) {
  add_item({{"name", "Bolt"}, {"sku", "B-1"}, {"quantity", 7}});
  const std::string before = db->snapshot();
  imported("Name,SKU,Qty\nBolt,B-1,1\nNut,,2\n");
  const json listed = json::parse(ok("list_backups"));
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0]["kind"], "before import");
  EXPECT_EQ(RawDb(backups() / listed[0]["name"].get<std::string>()).snapshot(), before);
  // And restoring it undoes the import.
  ok("restore_backup", json{{"name", listed[0]["name"]}}.dump());
  EXPECT_EQ(db->snapshot(), before);
}

TEST_F(ImportTest, AFailedBackupFailsTheImportWithItsReason) {
  Tmpfs folder(backups(), 1024 * 1024);
  if (!folder.mounted()) GTEST_SKIP() << folder.why_not();
  ASSERT_TRUE(folder.make_read_only());
  add_item({{"name", "Bolt"}});
  const std::string before = db->snapshot();
  const Reply reply = import("Name,Qty\nBolt,3\n");
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.text, "Nothing was imported: Backup failed: Read-only file system");
  EXPECT_EQ(db->snapshot(), before);
}

TEST_F(ImportTest, AStoreWriteFailingMidwayLeavesNothing) {
  add_item({{"name", "Bolt"}, {"sku", "B-1"}, {"quantity", 7}});
  // The store itself refuses a second name starting with S, after the
  // update and two inserts.
  db->exec("CREATE UNIQUE INDEX first_letter ON inventory(substr(name,1,1))");
  const std::string before = db->snapshot();
  const Reply reply = import("Name,SKU,Qty\nBolt,B-1,1\nSecond,,2\nThird,,3\nSixth,,4\n");
  EXPECT_FALSE(reply.ok);
  EXPECT_THAT(reply.text, HasSubstr("UNIQUE constraint failed"));
  EXPECT_EQ(db->snapshot(), before);
}

// -- Preview ----------------------------------------------------------------

TEST_F(ImportTest, PreviewCountsListsErrorsAndSamplesWithoutWriting) {
  add_item({{"name", "Bolt"}, {"sku", "B-1"}, {"quantity", 7}});
  add_item({{"name", "Nut"}, {"quantity", 1}});
  const std::string before = db->snapshot();
  std::string text = "Name,SKU,Qty,Colour\nBolt,B-1,8,red\nNut,,1,\n";
  for (int i = 0; i < 130; ++i)
    text += "Row " + std::to_string(i) + ",,x" + std::to_string(i) + ",\n";
  for (int i = 0; i < 5; ++i) text += "New " + std::to_string(i) + ",,1,blue\n";

  const json got = preview(text);

  EXPECT_EQ(db->snapshot(), before);
  EXPECT_EQ(got["rows"], 137);
  EXPECT_EQ(got["create"], 5);
  EXPECT_EQ(got["update"], 1);
  EXPECT_EQ(got["unchanged"], 1);
  EXPECT_EQ(got["columns"], json::parse(R"([{"header":"Name","field":"name","also":null},
      {"header":"SKU","field":"sku","also":null},
      {"header":"Qty","field":"quantity","also":null,"decimal":"point"},
      {"header":"Colour","field":null,"also":null}])"));
  ASSERT_EQ(got["errors"].size(), 100u);
  EXPECT_EQ(got["errors"][0],
            json::parse(R"({"line":4,"message":"line 4: Qty \"x0\" is not a number"})"));
  EXPECT_EQ(got["errors"][99]["line"], 103);
  EXPECT_EQ(got["more_errors"], 30);
  ASSERT_EQ(got["sample"].size(), 20u);
  EXPECT_EQ(got["sample"][0],
            json::parse(R"({"line":2,"action":"update","name":"Bolt","sku":"B-1","quantity":"8",
                      "changes":[{"field":"quantity","old":7,"new":8}]})"));
  EXPECT_EQ(got["sample"][1]["action"], "unchanged");
  EXPECT_EQ(got["sample"][2]["action"], "error");
  EXPECT_EQ(got["sample"][2]["quantity"], "x0");
}

TEST_F(ImportTest, RowsThatCannotBeReadAreRowErrors) {
  const json got = preview("Name,Notes\nBolt,\"open\nNut,x\n");
  EXPECT_THAT(errors(got), ElementsAre("line 2: a quoted field is not closed"));
  EXPECT_THAT(errors(preview("Name,Notes\nBolt," + std::string(70000, 'n') + "\n")),
              ElementsAre("line 2: a field is longer than 64 KB"));
}

// The preview's fingerprint sent back with the import: another process
// writing in between makes the import write nothing when, and only when,
// what it would write is no longer what the preview showed.
TEST_F(ImportTest, AnImportWithAPreviewsFingerprintWritesOnlyThatPlan) {
  struct Case {
    std::string other;  // what a second process does between preview and import
    bool stale;
    const char* reason;
  };
  const Case cases[] = {
      {R"({"command":"adjust_stock","args":{"id":1,"change":1,"reason":"Sold"}})", true,
       "the quantity of an item the file sets changed: its movement would differ"},
      {R"({"command":"delete_item","args":{"id":1}})", true,
       "an item the file updates is gone: the row would create"},
      {R"({"command":"save_item","args":{"item":{"name":"Washer","sku":"w-1"}}})", true,
       "an item with a new row's SKU appeared: the row would update"},
      {R"({"command":"adjust_stock","args":{"id":2,"change":1,"reason":"Sold"}})", false,
       "an item the file does not touch changed: the same writes"},
      {"", false, "nothing happened in between"},
  };
  const std::string text = "Name,SKU,Quantity\nBolt,B-1,5\nWasher,W-1,2\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    db->exec("DELETE FROM stock_log; DELETE FROM inventory; DELETE FROM sqlite_sequence");
    fs::remove_all(backups());
    add_item({{"name", "Bolt"}, {"sku", "B-1"}, {"quantity", 3}});
    add_item({{"name", "Nut"}, {"sku", "N-1"}, {"quantity", 1}});
    const std::string fingerprint = preview(text)["fingerprint"];
    if (!c.other.empty()) {
      const ToolRun run = run_invoke_tool(data_dir(), c.other + "\n");
      ASSERT_EQ(run.exit_status, 0) << run.errors;
      ASSERT_THAT(run.lines, ElementsAre(::testing::StartsWith(R"({"ok":)")));
    }
    const std::string before = db->snapshot();
    const Reply reply =
        call("import_csv",
             json{{"text", text}, {"file_name", "stock.csv"}, {"fingerprint", fingerprint}}.dump());
    if (c.stale) {
      EXPECT_FALSE(reply.ok);
      EXPECT_EQ(reply.text, "The stock changed since the preview; look at the preview again");
      EXPECT_EQ(db->snapshot(), before);
      EXPECT_FALSE(fs::exists(backups()) && !fs::is_empty(backups())) << "no backup is made";
    } else {
      EXPECT_TRUE(reply.ok) << reply.text;
      EXPECT_EQ(db->text("SELECT quantity FROM inventory WHERE sku='B-1'"), "5");
    }
  }
  // Without a fingerprint the import writes what it plans now.
  EXPECT_TRUE(import(text).ok);
}

TEST_F(ImportTest, ArgumentsAreTextAndFileName) {
  EXPECT_THAT(error("import_csv", R"({"text":"Name\n"})"),
              HasSubstr("invalid args `file_name` for command `import_csv`"));
  EXPECT_THAT(error("preview_import", R"({"text":5,"file_name":""})"),
              HasSubstr("invalid args `text` for command `preview_import`"));
}

}  // namespace
}  // namespace corvantis::testing

namespace corvantis::testing {
namespace {

// Imports text into the store in data, in a child process as the program
// would, and answers the child's id.
pid_t start_import(const fs::path& data, const std::string& text) {
  const pid_t child = ::fork();
  if (child == 0) {
    int status = 3;
    if (auto store = open_store(data)) {
      ScriptedDesktop desktop;
      const Reply reply = invoke(**store, desktop, "import_csv",
                                 json{{"text", text}, {"file_name", "big.csv"}}.dump());
      status = reply.ok ? 0 : 4;
    }
    ::_exit(status);
  }
  return child;
}

TEST(ImportKilled, AnywhereImportsAllOrNothingAndTheStoreChecksOk) {
  TempDir dir;
  const fs::path data = dir / "data";
  const fs::path store_file = data / "inventory.db";
  {
    auto store = open_store(data);
    ASSERT_TRUE(store) << store.error();
    RawDb db(store_file);
    db.exec(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<1000) "
        "INSERT INTO inventory (name,sku,quantity) SELECT 'Old '||i, 'S-'||i, 1 FROM n");
  }
  // 1,000 updates of those items' quantities and 40,000 new items.
  std::string text = "Name,SKU,Qty,Notes\n";
  for (int i = 1; i <= 41000; ++i) {
    text += (i <= 1000 ? "Old " : "New ") + std::to_string(i) + ",S-" + std::to_string(i) +
            ",2,\"note " + std::to_string(i) + "\"\n";
  }
  std::string before;
  {
    RawDb db(store_file);
    before = db.snapshot();
  }
  const std::string bytes = read_file(store_file);
  const auto reset = [&] {
    write_file(store_file, bytes);
    std::error_code ignored;
    fs::remove(data / "inventory.db-journal", ignored);
    fs::remove_all(data / "backups", ignored);
  };

  reset();
  int status = 0;
  const auto started = std::chrono::steady_clock::now();
  ::waitpid(start_import(data, text), &status, 0);
  const auto whole = std::chrono::steady_clock::now() - started;
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the import itself fails";

  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> jitter(0.0, 1.0);
  int nothing = 0;
  int all = 0;
  constexpr int kRounds = 20;
  for (int round = 0; round < kRounds; ++round) {
    reset();
    const auto wait = std::chrono::duration_cast<std::chrono::microseconds>(
        whole * 1.2 * ((round + jitter(random)) / kRounds));
    const pid_t child = start_import(data, text);
    std::this_thread::sleep_for(wait);
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);

    auto reopened = open_store(data);
    ASSERT_TRUE(reopened) << reopened.error();
    RawDb db(store_file);
    const std::string where = "seed " + std::to_string(seed) + ", round " + std::to_string(round);
    EXPECT_EQ(db.text("PRAGMA integrity_check"), "ok") << where;
    const std::string items = db.text("SELECT count(*) FROM inventory");
    if (items == "1000") {
      EXPECT_EQ(db.snapshot(), before) << where;
      ++nothing;
    } else {
      EXPECT_EQ(items, "41000") << where;
      EXPECT_EQ(db.text("SELECT count(*) FROM stock_log WHERE reason='Import · big.csv'"), "1000")
          << where;
      EXPECT_EQ(db.text("SELECT sum(quantity) FROM inventory"), "82000") << where;
      ++all;
    }
  }
  std::cout << "import of " << std::chrono::duration_cast<std::chrono::milliseconds>(whole).count()
            << " ms killed " << kRounds << " times: nothing imported " << nothing
            << ", all imported " << all << " (seed " << seed << ")\n";
}

}  // namespace
}  // namespace corvantis::testing
