#include "import/import_fields.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "base/money.hpp"
#include "base/text.hpp"

namespace corvantis::import {

namespace {

// How well a name tells a field: a lower rank wins over a higher one. A
// barcode's name is the SKU's only when nothing else names it.
enum Rank { kPlain = 0, kWeaker = 1, kStandIn = 2, kBarcode = 3 };

struct Name {
  std::string_view key;  // as header_key writes it
  Field field;
  int rank = kPlain;
};

// The names of each field in English, German, French, Spanish, Italian,
// Dutch and Portuguese, and the product export layouts of Shopify (both
// layouts), WooCommerce, Square, Loyverse and the snake_case tills, and the
// category and reorder columns of further published layouts, each named. The
// export's own headers, the page's labels and the record keys come from the
// item field table.
constexpr Name kNames[] = {
    // Name. A description stands for the name only when no column names it.
    {"title", Field::name},
    {"item name", Field::name},
    {"product name", Field::name},
    {"article name", Field::name},
    {"artikel", Field::name},
    {"artikelname", Field::name},
    {"artikelbezeichnung", Field::name},
    {"bezeichnung", Field::name},
    {"produktname", Field::name},
    {"nom", Field::name},
    {"nom du produit", Field::name},
    {"designation", Field::name},
    {"libelle", Field::name},
    {"nombre", Field::name},
    {"nombre del producto", Field::name},
    {"articulo", Field::name},
    {"nome", Field::name},
    {"nome prodotto", Field::name},
    {"articolo", Field::name},
    {"denominazione", Field::name},
    {"naam", Field::name},
    {"productnaam", Field::name},
    {"artikelnaam", Field::name},
    {"nome do produto", Field::name},
    {"artigo", Field::name},
    {"item", Field::name, kWeaker},
    {"product", Field::name, kWeaker},
    {"produkt", Field::name, kWeaker},
    {"produit", Field::name, kWeaker},
    {"article", Field::name, kWeaker},
    {"producto", Field::name, kWeaker},
    {"prodotto", Field::name, kWeaker},
    {"produto", Field::name, kWeaker},
    {"description", Field::name, kStandIn},
    {"short description", Field::name, kStandIn},
    {"beschreibung", Field::name, kStandIn},
    {"descripcion", Field::name, kStandIn},
    {"descrizione", Field::name, kStandIn},
    {"omschrijving", Field::name, kStandIn},
    {"beschrijving", Field::name, kStandIn},
    {"descricao", Field::name, kStandIn},
    // SKU: the shop's own code before a barcode.
    {"variant sku", Field::sku},
    {"item code", Field::sku},
    {"product code", Field::sku},
    {"article number", Field::sku},
    {"artikelnummer", Field::sku},
    {"artikelnr", Field::sku},
    {"art nr", Field::sku},
    {"reference", Field::sku},
    {"ref", Field::sku},
    {"code article", Field::sku},
    {"referencia", Field::sku},
    {"codigo", Field::sku},
    {"codice", Field::sku},
    {"codice articolo", Field::sku},
    {"riferimento", Field::sku},
    {"codigo do produto", Field::sku},
    {"code", Field::sku, kWeaker},
    // Barcodes: the items' barcodes beside a SKU column, else the SKU.
    {"barcode", Field::sku, kBarcode},
    {"barcodes", Field::sku, kBarcode},
    {"bar code", Field::sku, kBarcode},
    {"barcode number", Field::sku, kBarcode},
    {"variant barcode", Field::sku, kBarcode},  // Shopify, the layout until 2024
    {"ean", Field::sku, kBarcode},
    {"ean13", Field::sku, kBarcode},
    {"ean 13", Field::sku, kBarcode},
    {"ean8", Field::sku, kBarcode},
    {"ean 8", Field::sku, kBarcode},
    {"ean code", Field::sku, kBarcode},
    {"ean nummer", Field::sku, kBarcode},
    {"ean number", Field::sku, kBarcode},
    {"upc", Field::sku, kBarcode},
    {"upc a", Field::sku, kBarcode},
    {"upc code", Field::sku, kBarcode},
    {"gtin", Field::sku, kBarcode},
    {"gtin13", Field::sku, kBarcode},
    {"gtin 13", Field::sku, kBarcode},
    {"gtin14", Field::sku, kBarcode},
    {"gtin 14", Field::sku, kBarcode},
    {"gtin, upc, ean, or isbn", Field::sku, kBarcode},  // WooCommerce since 9.2
    {"strichcode", Field::sku, kBarcode},
    {"barcodenummer", Field::sku, kBarcode},
    {"code barre", Field::sku, kBarcode},
    {"code barres", Field::sku, kBarcode},
    {"code a barres", Field::sku, kBarcode},
    {"code ean", Field::sku, kBarcode},
    {"codigo de barras", Field::sku, kBarcode},
    {"codigo ean", Field::sku, kBarcode},
    {"codice a barre", Field::sku, kBarcode},
    {"codice ean", Field::sku, kBarcode},
    {"streepjescode", Field::sku, kBarcode},
    {"barcode nummer", Field::sku, kBarcode},
    {"kod kreskowy", Field::sku, kBarcode},
    {"kod ean", Field::sku, kBarcode},
    // Category.
    {"categories", Field::category},
    {"product category", Field::category},
    {"department", Field::category},
    {"kategorie", Field::category},
    {"warengruppe", Field::category},
    {"categorie", Field::category},
    {"famille", Field::category},
    {"rayon", Field::category},
    {"categoria", Field::category},
    {"familia", Field::category},
    {"reparto", Field::category},
    {"groep", Field::category},
    {"accounting group", Field::category},  // Lightspeed K-Series stock levels
    {"web category", Field::category},      // DDI Inform product import
    {"type", Field::category, kWeaker},
    {"product type", Field::category, kWeaker},
    {"group", Field::category, kWeaker},
    {"gruppe", Field::category, kWeaker},
    {"product line", Field::category, kWeaker},  // DDI Inform product import
    // Quantity: the first of several wins, the others are offered.
    {"qty", Field::quantity},
    {"quantity on hand", Field::quantity},
    {"on hand", Field::quantity},
    {"stock", Field::quantity},
    {"in stock", Field::quantity},
    {"inventory", Field::quantity},
    {"inventory quantity", Field::quantity},
    {"variant inventory qty", Field::quantity},
    {"stock quantity", Field::quantity},
    {"current quantity", Field::quantity},
    {"bestand", Field::quantity},
    {"lagerbestand", Field::quantity},
    {"menge", Field::quantity},
    {"anzahl", Field::quantity},
    {"quantite", Field::quantity},
    {"qte", Field::quantity},
    {"cantidad", Field::quantity},
    {"existencias", Field::quantity},
    {"quantita", Field::quantity},
    {"giacenza", Field::quantity},
    {"qta", Field::quantity},
    {"aantal", Field::quantity},
    {"voorraad", Field::quantity},
    {"hoeveelheid", Field::quantity},
    {"quantidade", Field::quantity},
    {"estoque", Field::quantity},
    {"qtd", Field::quantity},
    // Unit cost.
    {"cost", Field::unit_cost},
    {"cost price", Field::unit_cost},
    {"cost per item", Field::unit_cost},
    {"supply price", Field::unit_cost},
    {"purchase price", Field::unit_cost},
    {"default unit cost", Field::unit_cost},
    {"einkaufspreis", Field::unit_cost},
    {"ek preis", Field::unit_cost},
    {"ek", Field::unit_cost},
    {"prix d achat", Field::unit_cost},
    {"cout", Field::unit_cost},
    {"prix de revient", Field::unit_cost},
    {"coste", Field::unit_cost},
    {"costo", Field::unit_cost},
    {"precio de compra", Field::unit_cost},
    {"precio de coste", Field::unit_cost},
    {"prezzo di acquisto", Field::unit_cost},
    {"prezzo d acquisto", Field::unit_cost},
    {"inkoopprijs", Field::unit_cost},
    {"kostprijs", Field::unit_cost},
    {"custo", Field::unit_cost},
    {"preco de custo", Field::unit_cost},
    {"preco de compra", Field::unit_cost},
    // Sell price: a regular price before a sale or compare-at price.
    {"price", Field::unit_price},
    {"regular price", Field::unit_price},
    {"retail price", Field::unit_price},
    {"selling price", Field::unit_price},
    {"variant price", Field::unit_price},
    {"verkaufspreis", Field::unit_price},
    {"vk preis", Field::unit_price},
    {"vk", Field::unit_price},
    {"preis", Field::unit_price},
    {"prix", Field::unit_price},
    {"prix de vente", Field::unit_price},
    {"prix unitaire", Field::unit_price},
    {"precio", Field::unit_price},
    {"precio de venta", Field::unit_price},
    {"pvp", Field::unit_price},
    {"prezzo", Field::unit_price},
    {"prezzo di vendita", Field::unit_price},
    {"prijs", Field::unit_price},
    {"verkoopprijs", Field::unit_price},
    {"preco", Field::unit_price},
    {"preco de venda", Field::unit_price},
    {"sale price", Field::unit_price, kWeaker},
    {"compare at price", Field::unit_price, kStandIn},
    {"variant compare at price", Field::unit_price, kStandIn},
    // Low-stock alert.
    {"low stock", Field::low_stock},
    {"low stock amount", Field::low_stock},
    {"reorder level", Field::low_stock},
    {"reorder point", Field::low_stock},
    {"stock alert count", Field::low_stock},
    {"stock alert", Field::low_stock},                // Lightspeed eCom export
    {"stock alert level", Field::low_stock},          // Lightspeed eCom import
    {"variant stock alert level", Field::low_stock},  // Lightspeed eCom import
    {"min stock level", Field::low_stock},            // Unleashed
    {"re order level", Field::low_stock},             // Eptura inventory template
    {"reorder", Field::low_stock},                    // Counterpoint item extract
    {"min", Field::low_stock},
    {"minimum", Field::low_stock},
    {"minimum stock", Field::low_stock},
    {"mindestbestand", Field::low_stock},
    {"meldebestand", Field::low_stock},
    {"stock minimum", Field::low_stock},
    {"seuil d alerte", Field::low_stock},
    {"stock minimo", Field::low_stock},
    {"punto de pedido", Field::low_stock},
    {"scorta minima", Field::low_stock},
    {"punto di riordino", Field::low_stock},
    {"minimale voorraad", Field::low_stock},
    {"minimumvoorraad", Field::low_stock},
    {"estoque minimo", Field::low_stock},
    {"ponto de encomenda", Field::low_stock},
    // Supplier.
    {"vendor", Field::supplier},
    {"supplier name", Field::supplier},
    {"default vendor name", Field::supplier},
    {"lieferant", Field::supplier},
    {"fournisseur", Field::supplier},
    {"proveedor", Field::supplier},
    {"fornitore", Field::supplier},
    {"leverancier", Field::supplier},
    {"fornecedor", Field::supplier},
    {"manufacturer", Field::supplier, kWeaker},
    {"hersteller", Field::supplier, kWeaker},
    // Notes.
    {"note", Field::notes},
    {"comments", Field::notes},
    {"remarks", Field::notes},
    {"notiz", Field::notes},
    {"notizen", Field::notes},
    {"bemerkung", Field::notes},
    {"remarques", Field::notes},
    {"commentaire", Field::notes},
    {"notas", Field::notes},
    {"observaciones", Field::notes},
    {"osservazioni", Field::notes},
    {"notities", Field::notes},
    {"opmerkingen", Field::notes},
    {"observacoes", Field::notes},
};

// Per-location columns named by their base and then the location with a
// space ("Current Quantity High Street"); a base in brackets-form
// ("In stock [Corner Shop]") or snake form ("inventory_Main") may be any name.
constexpr Name kLocationPrefixes[] = {
    {"current quantity", Field::quantity},
    {"stock alert count", Field::low_stock},
    {"qty", Field::quantity},
};

// The currencies' symbols, longest first so "R$" is not read as "R".
const std::vector<std::string_view>& currency_symbols() {
  static const std::vector<std::string_view> symbols = [] {
    std::vector<std::string_view> all;
    for (const Currency& currency : currencies()) all.push_back(currency.symbol);
    std::stable_sort(all.begin(), all.end(),
                     [](std::string_view a, std::string_view b) { return a.size() > b.size(); });
    return all;
  }();
  return symbols;
}

// Latin-1's letters U+00C0 to U+00FF without their accents; '\0' for the two
// signs among them, which are kept.
constexpr char kUnaccented[] = "AAAAAAACEEEEIIIIDNOOOOO\0OUUUUYTsaaaaaaaceeeeiiiidnooooo\0ouuuuyty";

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool is_alnum(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z');
}

// Text with Latin-1 letters' accents taken off (ß as ss, æ as ae, œ as oe)
// and ASCII letters lowered.
std::string folded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == 0xC3 && i + 1 < text.size()) {
      const unsigned code = 0xC0 + (static_cast<unsigned char>(text[i + 1]) & 0x3F);
      const char plain = kUnaccented[code - 0xC0];
      if (code == 0xDF) {
        out += "ss";
      } else if (code == 0xC6 || code == 0xE6) {
        out += "ae";
      } else if (plain != '\0') {
        out += lower(plain);
      } else {
        out += text.substr(i, 2);
      }
      ++i;
    } else if (text.substr(i).starts_with("\u2019")) {
      out += '\'';  // the typographic apostrophe
      i += 2;
    } else if (byte == 0xC5 && i + 1 < text.size() &&
               (text[i + 1] == '\x92' || text[i + 1] == '\x93')) {
      out += "oe";
      ++i;
    } else {
      out += lower(text[i]);
    }
  }
  return out;
}

bool is_joiner(char c) {
  return c == ' ' || c == '_' || c == '-' || c == '.' || c == '\'' || c == '/' || c == '\t';
}

const Name* find_name(std::string_view key) {
  for (const Name& name : kNames) {
    if (name.key == key) return &name;
  }
  return nullptr;
}

std::optional<Name> table_name(std::string_view key) {
  for (const ItemFieldInfo& info : kItemFields) {
    if (key == header_key(info.export_header) || key == header_key(info.label) ||
        key == header_key(info.key)) {
      return Name{info.key, info.field, kPlain};
    }
  }
  if (const Name* name = find_name(key)) return *name;
  return std::nullopt;
}

// What a header names: a field by one of its names, or a per-location
// column of one.
std::optional<Name> recognise(std::string_view header) {
  // A question ("In stock?") is answered yes or no.
  if (header.ends_with('?')) return std::nullopt;
  const std::string key = header_key(header);
  if (key.find("html") != std::string::npos && key.find("description") == std::string::npos) {
    return std::nullopt;
  }
  if (auto name = table_name(key)) return name;
  // "In stock [Corner Shop]", "Price [Corner Shop]".
  if (header.ends_with(']')) {
    const std::size_t open = header.rfind('[');
    if (open != std::string_view::npos && open > 0)
      return table_name(header_key(header.substr(0, open)));
  }
  // "inventory_Main", "reorder_point_Main".
  if (header.find(' ') == std::string_view::npos) {
    const std::size_t last = header.rfind('_');
    if (last != std::string_view::npos && last > 0) {
      if (auto name = table_name(header_key(header.substr(0, last)))) return name;
    }
  }
  // "Current Quantity High Street".
  for (const Name& prefix : kLocationPrefixes) {
    if (key.size() > prefix.key.size() + 1 && key.starts_with(prefix.key) &&
        key[prefix.key.size()] == ' ') {
      return prefix;
    }
  }
  return std::nullopt;
}

// Whether a cell holds HTML markup: a tag's opening "<p", "</", "<br", …
bool has_markup(std::string_view cell) {
  for (std::size_t at = cell.find('<'); at != std::string_view::npos && at + 1 < cell.size();
       at = cell.find('<', at + 1)) {
    const char next = lower(cell[at + 1]);
    if ((next == '/' || next == '!' || (next >= 'a' && next <= 'z')) &&
        cell.find('>', at) != std::string_view::npos) {
      return true;
    }
  }
  return false;
}

bool column_has_markup(const csv::Table& table, std::size_t column) {
  for (const csv::Record& record : table.records) {
    if (column < record.fields.size() && has_markup(record.fields[column])) return true;
  }
  return false;
}

std::string shown_cell(std::string_view cell) {
  constexpr std::size_t kShown = 40;
  if (cell.size() <= kShown) return std::string(cell);
  // Cut at a character boundary.
  std::size_t end = kShown;
  while (end > 0 && (static_cast<unsigned char>(cell[end]) & 0xC0) == 0x80) --end;
  return std::string(cell.substr(0, end)) + "\u2026";
}

bool take_sign(std::string_view& text, bool& negative) {
  if (text.empty() || (text.front() != '-' && text.front() != '+')) return false;
  negative = text.front() == '-';
  text.remove_prefix(1);
  return true;
}

bool is_capital(char c) {
  return c >= 'A' && c <= 'Z';
}

// Takes a currency symbol or ISO code off the front of text.
bool take_currency_before(std::string_view& text) {
  for (std::string_view symbol : currency_symbols()) {
    if (text.starts_with(symbol)) {
      text.remove_prefix(symbol.size());
      return true;
    }
  }
  if (text.size() > 3 && is_capital(text[0]) && is_capital(text[1]) && is_capital(text[2]) &&
      !is_capital(text[3])) {
    text.remove_prefix(3);
    return true;
  }
  return false;
}

// Takes a currency symbol or ISO code off the end of text.
bool take_currency_after(std::string_view& text) {
  for (std::string_view symbol : currency_symbols()) {
    if (text.size() > symbol.size() && text.ends_with(symbol)) {
      text.remove_suffix(symbol.size());
      return true;
    }
  }
  const std::size_t n = text.size();
  if (n > 3 && is_capital(text[n - 1]) && is_capital(text[n - 2]) && is_capital(text[n - 3]) &&
      !is_capital(text[n - 4])) {
    text.remove_suffix(3);
    return true;
  }
  return false;
}

// The length of a thousands mark at text[at]: the other mark than the
// decimal, a space (plain, no-break or narrow no-break) or an apostrophe.
std::size_t thousands_mark(std::string_view text, std::size_t at, char decimal) {
  const char c = text[at];
  if ((c == ',' || c == '.') && c != decimal) return 1;
  if (c == ' ' || c == '\'') return 1;
  if (text.substr(at).starts_with("\u00A0")) return 2;
  if (text.substr(at).starts_with("\u202F")) return 3;
  return 0;
}

// digits with thousands marks between groups of three, then optionally the
// decimal mark and digits; written out as a plain decimal with a point.
bool read_decimal(std::string_view text, char decimal, std::string& out) {
  std::size_t at = 0;
  std::size_t group = 0;
  bool grouped = false;
  bool digits = false;
  while (at < text.size()) {
    if (is_digit(text[at])) {
      out += text[at++];
      ++group;
      digits = true;
      continue;
    }
    const std::size_t mark = thousands_mark(text, at, decimal);
    if (mark == 0) break;
    if (group == 0 || group > 3 || (grouped && group != 3)) return false;
    grouped = true;
    group = 0;
    at += mark;
  }
  if (grouped && group != 3) return false;
  if (at < text.size() && text[at] == decimal) {
    out += '.';
    ++at;
    while (at < text.size() && is_digit(text[at])) {
      out += text[at++];
      digits = true;
    }
  }
  return digits && at == text.size();
}

// What a cell tells of its column's decimal mark: nothing, or whether it is
// a comma.
std::optional<bool> decimal_comma_of(std::string_view cell) {
  const std::size_t last_point = cell.rfind('.');
  const std::size_t last_comma = cell.rfind(',');
  const bool point = last_point != std::string_view::npos;
  const bool comma = last_comma != std::string_view::npos;
  if (point && comma) return last_comma > last_point;
  if (!point && !comma) return std::nullopt;
  const char mark = point ? '.' : ',';
  const std::size_t at = point ? last_point : last_comma;
  if (cell.find(mark) != at) return mark == '.';  // twice: a thousands mark
  std::size_t digits = 0;
  while (at + 1 + digits < cell.size() && is_digit(cell[at + 1 + digits])) ++digits;
  if (digits != 3) return mark == ',';
  return std::nullopt;
}

}  // namespace

std::string header_key(std::string_view cell) {
  const std::string text = folded(trim_white_space(cell));
  std::string key;
  bool joined = false;
  for (char c : text) {
    if (is_joiner(c)) {
      joined = true;
      continue;
    }
    if (joined && !key.empty()) key += ' ';
    joined = false;
    key += c;
  }
  // Surrounding punctuation: ASCII marks and the common quotation marks.
  constexpr std::string_view kQuotes[] = {"\u00AB", "\u00BB", "\u201C", "\u201D",
                                          "\u201E", "\u2018", "\u2019"};
  std::string_view rest = key;
  for (bool taken = true; taken && !rest.empty();) {
    taken = false;
    if (!is_alnum(rest.front()) && static_cast<unsigned char>(rest.front()) < 0x80) {
      rest.remove_prefix(1);
      taken = true;
    } else if (!is_alnum(rest.back()) && static_cast<unsigned char>(rest.back()) < 0x80) {
      rest.remove_suffix(1);
      taken = true;
    }
    for (std::string_view quote : kQuotes) {
      if (rest.starts_with(quote)) {
        rest.remove_prefix(quote.size());
        taken = true;
      }
      if (rest.ends_with(quote)) {
        rest.remove_suffix(quote.size());
        taken = true;
      }
    }
  }
  return std::string(trim_white_space(rest));
}

std::vector<Column> recognise_columns(const csv::Table& table) {
  const auto& header = table.header.fields;
  std::vector<Column> columns;
  columns.reserve(header.size());
  std::vector<std::optional<Name>> names;
  names.reserve(header.size());
  for (std::size_t c = 0; c < header.size(); ++c) {
    const std::string_view text = trim_white_space(header[c]);
    columns.push_back(Column{std::string(text), std::nullopt, std::nullopt, false});
    std::optional<Name> name = recognise(text);
    // A description written in HTML is never an item's name.
    if (name && name->field == Field::name && name->rank == kStandIn &&
        column_has_markup(table, c)) {
      name.reset();
    }
    names.push_back(name);
  }
  // Each field from its best-named column, the first of equals.
  std::array<std::optional<std::size_t>, kFieldCount> chosen{};
  for (std::size_t c = 0; c < names.size(); ++c) {
    if (!names[c]) continue;
    auto& best = chosen[static_cast<std::size_t>(names[c]->field)];
    if (!best || names[c]->rank < names[*best]->rank) best = c;
  }
  // The barcode from the first barcode's column the SKU did not take.
  std::optional<std::size_t> barcode;
  for (std::size_t c = 0; c < names.size(); ++c) {
    if (!barcode && names[c] && names[c]->rank == kBarcode &&
        chosen[static_cast<std::size_t>(Field::sku)] != c) {
      barcode = c;
    }
  }
  for (std::size_t c = 0; c < names.size(); ++c) {
    if (!names[c]) continue;
    const Field field = names[c]->field;
    const bool is_barcode = names[c]->rank == kBarcode;
    if (chosen[static_cast<std::size_t>(field)] == c) {
      columns[c].field = field;
      columns[c].also_barcode = is_barcode;
    } else if (barcode == c) {
      columns[c].barcode = true;
    } else if (is_barcode) {
      columns[c].also_barcode = true;
    } else {
      columns[c].also = field;
    }
  }
  decide_decimals(columns, table);
  return columns;
}

Result<void> check_has_name(const std::vector<Column>& columns) {
  for (const Column& column : columns) {
    if (column.field == Field::name) return {};
  }
  return fail("The file has no Name column");
}

Result<std::vector<Column>> chosen_columns(const csv::Table& table,
                                           const std::vector<std::optional<std::string>>& keys) {
  const auto& header = table.header.fields;
  if (keys.size() != header.size()) {
    return fail("The choice of fields has " + std::to_string(keys.size()) +
                " columns; the file has " + std::to_string(header.size()));
  }
  std::vector<Column> columns;
  columns.reserve(header.size());
  std::array<bool, kFieldCount> taken{};
  bool barcode_taken = false;
  for (std::size_t c = 0; c < header.size(); ++c) {
    Column column{std::string(trim_white_space(header[c])), std::nullopt, std::nullopt, false};
    if (keys[c] && *keys[c] == kBarcodeKey) {
      if (barcode_taken) return fail(std::string(kBarcodeLabel) + " is chosen for two columns");
      barcode_taken = true;
      column.barcode = true;
    } else if (keys[c]) {
      const auto info = std::find_if(kItemFields.begin(), kItemFields.end(),
                                     [&](const ItemFieldInfo& i) { return i.key == *keys[c]; });
      if (info == kItemFields.end()) return fail("There is no field \"" + *keys[c] + "\"");
      auto& once = taken[static_cast<std::size_t>(info->field)];
      if (once) return fail(std::string(info->label) + " is chosen for two columns");
      once = true;
      column.field = info->field;
    }
    columns.push_back(std::move(column));
  }
  decide_decimals(columns, table);
  return columns;
}

void decide_decimals(std::vector<Column>& columns, const csv::Table& table) {
  for (std::size_t c = 0; c < columns.size(); ++c) {
    Column& column = columns[c];
    if (!column.field || !is_number_field(*column.field)) continue;
    std::optional<bool> decided;
    for (const csv::Record& record : table.records) {
      if (c >= record.fields.size()) continue;
      decided = decimal_comma_of(record.fields[c]);
      if (decided) break;
    }
    // Spreadsheets that separate fields with semicolons write decimal commas.
    column.decimal_comma = decided.value_or(table.delimiter == ';');
  }
}

Result<std::optional<double>> read_number(std::string_view cell, std::string_view column,
                                          bool decimal_comma) {
  std::string_view text = trim_white_space(cell);
  if (text.empty()) return std::optional<double>();
  const auto refuse = [&](std::string_view why) {
    return fail(std::string(column) + " \"" + shown_cell(cell) + "\" " + std::string(why));
  };

  // [sign] [currency [space]] [sign] decimal [[space] currency], one sign.
  bool negative = false;
  const bool signed_before = take_sign(text, negative);
  const bool before = take_currency_before(text);
  text = trim_white_space(text);
  if (!signed_before) take_sign(text, negative);
  if (!before && take_currency_after(text)) text = trim_white_space(text);

  std::string digits;
  if (!read_decimal(text, decimal_comma ? ',' : '.', digits)) return refuse("is not a number");
  double value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value,
                                            std::chars_format::fixed);
  if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value)) {
    return refuse("is out of range");
  }
  return std::optional<double>(negative ? -value : value);
}

VariantColumns find_variant_columns(const std::vector<Column>& columns) {
  constexpr std::string_view kHandles[] = {"handle", "url handle"};
  constexpr std::string_view kVariants[] = {"variation name", "variant name", "option1 value",
                                            "option 1 value", "variant option one value"};
  VariantColumns found;
  for (std::size_t c = 0; c < columns.size(); ++c) {
    if (columns[c].field) continue;
    const std::string key = header_key(columns[c].header);
    const auto is = [&](const auto& names) {
      return std::find(std::begin(names), std::end(names), key) != std::end(names);
    };
    if (!found.handle && is(kHandles)) found.handle = c;
    if (!found.variant && is(kVariants)) found.variant = c;
  }
  return found;
}

bool is_default_variant(std::string_view name) {
  const std::string key = header_key(name);
  return key == "default title" || key == "regular" || key == "default";
}

std::string_view last_category(std::string_view cell) {
  const std::size_t last = cell.rfind('>');
  if (last == std::string_view::npos) return cell;
  const std::string_view part = trim_white_space(cell.substr(last + 1));
  return part.empty() ? cell : part;
}

bool looks_rounded(std::string_view sku) {
  sku = trim_white_space(sku);
  // d[.ddd]E+dd
  std::size_t at = 0;
  if (at == sku.size() || !is_digit(sku[at++])) return false;
  if (at < sku.size() && (sku[at] == '.' || sku[at] == ',')) {
    ++at;
    while (at < sku.size() && is_digit(sku[at])) ++at;
  }
  if (at + 2 >= sku.size() || (sku[at] != 'E' && sku[at] != 'e') || sku[at + 1] != '+') {
    return false;
  }
  at += 2;
  while (at < sku.size() && is_digit(sku[at])) ++at;
  return at == sku.size();
}

}  // namespace corvantis::import
