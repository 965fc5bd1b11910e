#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corvantis {

// The answer of a command given the id of an item the store does not hold.
inline constexpr const char* kNoSuchItem = "No such item";

// A code printed on the goods besides the item's SKU, and how many pieces
// one scan of it means (1 for the piece's own code, 24 for a case of 24).
struct BarcodeInput {
  std::string code;
  double pack = 1;
};

// What the page sends. Missing keys take these defaults.
struct ItemInput {
  std::int64_t id = 0;
  std::string name;
  std::string sku;
  std::string category;
  double quantity = 0;
  double unit_cost = 0;
  double unit_price = 0;
  double low_stock = 0;
  std::string supplier;
  std::string notes;
  // When given, the item's codes become exactly these; when not, they stay.
  std::optional<std::vector<BarcodeInput>> barcodes;
  // How the supplier sells it: pieces to a unit bought (a case), and the
  // fewest pieces an order may ask for. When not given, they stay.
  std::optional<double> order_pack;
  std::optional<double> min_order;
};

struct ReceiveLine {
  std::int64_t id = 0;
  double qty = 0;
  std::optional<double> cost;
};

struct BusinessInput {
  std::string name;
  std::string email;
  std::string phone;
  std::string address;
  std::string currency;
};

// One item's labels: how many of its label to print.
struct LabelLine {
  std::int64_t id = 0;
  std::int64_t copies = 1;
  // The code to print, the item's SKU or one of its barcodes; none: its
  // first barcode of one piece, else its SKU.
  std::optional<std::string> code;
};

// What save_labels and print_labels are asked for.
struct LabelRequest {
  std::vector<LabelLine> labels;
  std::string sheet;
  std::int64_t skip = 0;
  bool qr = false;
  bool price = false;
};

// A label sheet the user defines; every length in millimetres.
struct LabelSheetInput {
  std::string name;
  double page_width = 0;
  double page_height = 0;
  double label_width = 0;
  double label_height = 0;
  std::int64_t columns = 1;
  std::int64_t rows = 1;
  double left = 0;
  double top = 0;
  double pitch_x = 0;
  double pitch_y = 0;
};

// A report for paper, composed by the page: a title, the date as the page
// shows it and blocks, each a heading over a table of one-line rows.
// An order as save_order takes it: id 0 for a new one.
struct OrderLineInput {
  std::int64_t id = 0;  // the item
  double quantity = 0;
  double unit_cost = 0;
};

struct OrderInput {
  std::int64_t id = 0;
  std::string supplier;
  std::string note;
  std::vector<OrderLineInput> lines;
};

struct ReportColumn {
  std::string label;
  bool right = false;  // right-aligned (figures)
  double width = 1;    // share of the page's width, relative to the others
};

struct ReportBlock {
  std::string heading;
  std::vector<ReportColumn> columns;
  std::vector<std::vector<std::string>> rows;
  // A block of no columns is this text, printed whole as paragraphs.
  std::string text;
};

struct ReportInput {
  std::string title;
  std::string date;
  std::vector<ReportBlock> blocks;
  // Printed large and pale across every page ("DRAFT"), or empty.
  std::string watermark;
};

}  // namespace corvantis
