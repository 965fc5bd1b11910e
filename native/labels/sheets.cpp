#include "labels/sheets.hpp"

#include <cmath>

#include "base/json_writer.hpp"
#include "store/row_reader.hpp"
#include "store/value_rules.hpp"

namespace corvantis {

namespace {

constexpr double kInch = 25.4;
constexpr double kA4Width = 210;
constexpr double kA4Height = 297;
constexpr double kLetterWidth = 8.5 * kInch;
constexpr double kLetterHeight = 11 * kInch;

LabelSheet sheet_of(std::string id, std::string name, std::string paper, double page_width,
                    double page_height, double w, double h, int columns, int rows, double left,
                    double top, double pitch_x, double pitch_y) {
  LabelSheet sheet;
  sheet.id = std::move(id);
  sheet.name = std::move(name);
  sheet.paper = std::move(paper);
  sheet.page_width = page_width;
  sheet.page_height = page_height;
  sheet.label_width = w;
  sheet.label_height = h;
  sheet.columns = columns;
  sheet.rows = rows;
  sheet.left = left;
  sheet.top = top;
  sheet.pitch_x = pitch_x;
  sheet.pitch_y = pitch_y;
  return sheet;
}

LabelSheet a4(std::string id, std::string name, double w, double h, int columns, int rows,
              double left, double top, double pitch_x, double pitch_y) {
  return sheet_of(std::move(id), std::move(name), "iso_a4", kA4Width, kA4Height, w, h, columns,
                  rows, left, top, pitch_x, pitch_y);
}

// Letter sheets are published in inches.
LabelSheet letter(std::string id, std::string name, double w, double h, int columns, int rows,
                  double left, double top, double pitch_x, double pitch_y) {
  return sheet_of(std::move(id), std::move(name), "na_letter", kLetterWidth, kLetterHeight,
                  w * kInch, h * kInch, columns, rows, left * kInch, top * kInch, pitch_x * kInch,
                  pitch_y * kInch);
}

constexpr const char* kCustomPrefix = "custom-";

}  // namespace

const std::vector<LabelSheet>& builtin_label_sheets() {
  static const std::vector<LabelSheet> sheets{
      a4("a4-63.5x38.1", "A4, 63.5 × 38.1 mm, 21 labels", 63.5, 38.1, 3, 7, 7.2, 15.15, 66.04,
         38.1),
      a4("a4-99.1x38.1", "A4, 99.1 × 38.1 mm, 14 labels", 99.1, 38.1, 2, 7, 4.65, 15.15, 101.6,
         38.1),
      a4("a4-38.1x21.2", "A4, 38.1 × 21.2 mm, 65 labels", 38.1, 21.2, 5, 13, 4.75, 10.7, 40.64,
         21.2),
      letter("letter-2.625x1", "US Letter, 2⅝ × 1 in, 30 labels", 2.625, 1, 3, 10, 0.1875, 0.5,
             2.75, 1),
      letter("letter-4x2", "US Letter, 4 × 2 in, 10 labels", 4, 2, 2, 5, 0.15625, 0.5, 4.1875, 2),
      sheet_of("roll-62x29", "Roll, 62 × 29 mm, one label a page", "", 62, 29, 62, 29, 1, 1, 0, 0,
               62, 29),
  };
  return sheets;
}

Result<std::vector<LabelSheet>> load_label_sheets(sql::Connection& db) {
  std::vector<LabelSheet> sheets = builtin_label_sheets();
  auto custom = db.prepare(
      "SELECT id,name,page_width,page_height,label_width,label_height,columns,rows,"
      "left_offset,top_offset,pitch_x,pitch_y FROM label_sheet ORDER BY id");
  if (!custom) return fail(custom.error());
  for (;;) {
    auto more = custom->step();
    if (!more) return fail(more.error());
    if (!*more) break;
    RowReader row(*custom);
    LabelSheet sheet;
    sheet.id = kCustomPrefix + std::to_string(row.integer(0));
    sheet.name = std::string(row.text(1));
    sheet.page_width = row.number(2);
    sheet.page_height = row.number(3);
    sheet.label_width = row.number(4);
    sheet.label_height = row.number(5);
    sheet.columns = static_cast<int>(row.integer(6));
    sheet.rows = static_cast<int>(row.integer(7));
    sheet.left = row.number(8);
    sheet.top = row.number(9);
    sheet.pitch_x = row.number(10);
    sheet.pitch_y = row.number(11);
    sheet.custom = true;
    if (!row.ok()) return fail(row.error());
    sheets.push_back(std::move(sheet));
  }
  auto offsets = db.prepare("SELECT sheet,offset_x,offset_y FROM label_calibration");
  if (!offsets) return fail(offsets.error());
  for (;;) {
    auto more = offsets->step();
    if (!more) return fail(more.error());
    if (!*more) break;
    RowReader row(*offsets);
    const std::string_view id = row.text(0);
    const double x = row.number(1);
    const double y = row.number(2);
    if (!row.ok()) return fail(row.error());
    for (LabelSheet& sheet : sheets) {
      if (sheet.id == id) {
        sheet.offset_x = x;
        sheet.offset_y = y;
      }
    }
  }
  return sheets;
}

Result<std::optional<LabelSheet>> find_label_sheet(sql::Connection& db, std::string_view id) {
  auto sheets = load_label_sheets(db);
  if (!sheets) return fail(sheets.error());
  for (LabelSheet& sheet : *sheets) {
    if (sheet.id == id) return std::optional<LabelSheet>(std::move(sheet));
  }
  return std::optional<LabelSheet>();
}

std::string label_sheets_json(const std::vector<LabelSheet>& sheets) {
  JsonWriter out;
  out.begin_array();
  for (const LabelSheet& sheet : sheets) {
    out.begin_object();
    out.key("id").value(sheet.id);
    out.key("name").value(sheet.name);
    out.key("page_width").value(sheet.page_width);
    out.key("page_height").value(sheet.page_height);
    out.key("label_width").value(sheet.label_width);
    out.key("label_height").value(sheet.label_height);
    out.key("columns").value(static_cast<std::int64_t>(sheet.columns));
    out.key("rows").value(static_cast<std::int64_t>(sheet.rows));
    out.key("left").value(sheet.left);
    out.key("top").value(sheet.top);
    out.key("pitch_x").value(sheet.pitch_x);
    out.key("pitch_y").value(sheet.pitch_y);
    out.key("custom").boolean(sheet.custom);
    out.key("offset_x").value(sheet.offset_x);
    out.key("offset_y").value(sheet.offset_y);
    out.end_object();
  }
  out.end_array();
  return out.take();
}

std::optional<std::string> label_sheet_problem(const LabelSheet& sheet) {
  // The rules of one value each are kept by a restore too.
  const auto breaks = [](const schema::ValueRule& rule, double a, double b) {
    return !rule.allows(a) || !rule.allows(b);
  };
  if (sheet.name.empty()) return "A label sheet needs a name";
  if (breaks(schema::kLabelPageSide, sheet.page_width, sheet.page_height)) {
    return schema::kLabelPageSide.refusal;
  }
  if (breaks(schema::kLabelSide, sheet.label_width, sheet.label_height)) {
    return schema::kLabelSide.refusal;
  }
  if (breaks(schema::kLabelGrid, sheet.columns, sheet.rows)) return schema::kLabelGrid.refusal;
  if (breaks(schema::kLabelFirstOffset, sheet.left, sheet.top)) {
    return schema::kLabelFirstOffset.refusal;
  }
  const schema::SheetAxis across{sheet.left, static_cast<double>(sheet.columns), sheet.pitch_x,
                                 sheet.label_width, sheet.page_width};
  const schema::SheetAxis down{sheet.top, static_cast<double>(sheet.rows), sheet.pitch_y,
                               sheet.label_height, sheet.page_height};
  for (const schema::RowRule* rule : {&schema::kLabelPitch, &schema::kLabelsFit}) {
    if (!rule->allows(across) || !rule->allows(down)) return rule->refusal;
  }
  return std::nullopt;
}

}  // namespace corvantis
