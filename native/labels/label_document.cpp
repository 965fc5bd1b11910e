#include "labels/label_document.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "print/paper_text.hpp"

namespace corvantis {

namespace {

constexpr double kMmPerInch = 25.4;
// The smallest module a common scanner reads reliably, and the size beyond
// which a larger module only wastes the label.
constexpr double kMinLinearModuleMm = 0.165;
constexpr double kMaxLinearModuleMm = 0.4;
constexpr double kMinQrModuleMm = 0.25;
constexpr double kMaxQrModuleMm = 1.0;
constexpr double kMinBarHeightMm = 5;
constexpr double kMaxBarHeightMm = 25;
constexpr double kGapMm = 0.5;

// The label's margin, its text size and the room left for the code.
struct LabelBox {
  double pad = 0;
  double font = 0;
  double line = 0;
  double inner_width = 0;
  double code_height = 0;
};

LabelBox label_box(const LabelSheet& sheet) {
  LabelBox box;
  box.pad = std::clamp(std::min(sheet.label_width, sheet.label_height) * 0.06, 1.0, 3.0);
  box.font = std::clamp(sheet.label_height * 0.11, 2.0, 3.5);
  box.line = box.font * 1.25;
  box.inner_width = sheet.label_width - 2 * box.pad;
  box.code_height = sheet.label_height - 2 * box.pad - 2 * box.line - 2 * kGapMm;
  return box;
}

double snap(double mm, double dpi) {
  return std::round(mm * dpi / kMmPerInch) * kMmPerInch / dpi;
}

}  // namespace

LabelCell label_cell(const LabelSheet& sheet, int n) {
  const int per_page = sheet.labels_per_page();
  const int on_page = n % per_page;
  return LabelCell{n / per_page, on_page % sheet.columns, on_page / sheet.columns};
}

Result<CodeSize> fit_code(const LabelSheet& sheet, const Barcode& code, std::string_view sku,
                          double dpi) {
  const LabelBox box = label_box(sheet);
  const double dot = kMmPerInch / dpi;
  const bool linear = code.linear();
  const double most = linear ? kMaxLinearModuleMm : kMaxQrModuleMm;
  const double least = linear ? kMinLinearModuleMm : kMinQrModuleMm;
  double room = box.inner_width / code.total_columns();
  if (!linear) room = std::min(room, box.code_height / code.total_rows());
  const int dots = static_cast<int>(std::floor(std::min(room, most) / dot + 1e-9));
  CodeSize size{dots, dots * dot, 0};
  if (linear) size.bar_height_mm = std::min(box.code_height, kMaxBarHeightMm);
  const bool fits = dots >= 1 && size.module_mm >= least - 1e-9 &&
                    (!linear || size.bar_height_mm >= kMinBarHeightMm);
  if (!fits) {
    char label_size[64];
    std::snprintf(label_size, sizeof label_size, "%g \u00D7 %g mm", sheet.label_width,
                  sheet.label_height);
    return fail("The SKU \u201C" + std::string(sku) + "\u201D is too long for a readable " +
                std::string(symbology_name(code.symbology)) + " barcode on a " + label_size +
                " label: choose a larger label" + (linear ? " or QR" : ""));
  }
  return size;
}

LabelDocument::LabelDocument(LabelSheet sheet, std::vector<LabelContent> contents,
                             std::vector<int> order, int skip)
    : m_sheet(std::move(sheet)),
      m_contents(std::move(contents)),
      m_order(std::move(order)),
      m_skip(skip) {}

int LabelDocument::page_count() const {
  const int cells = m_skip + static_cast<int>(m_order.size());
  const int per_page = m_sheet.labels_per_page();
  return std::max(1, (cells + per_page - 1) / per_page);
}

void LabelDocument::draw_page(cairo_t* cr, int index, double dpi) const {
  const int per_page = m_sheet.labels_per_page();
  const int first = std::max(0, index * per_page - m_skip);
  const int last = std::min(static_cast<int>(m_order.size()), (index + 1) * per_page - m_skip);
  for (int n = first; n < last; ++n) {
    const LabelCell cell = label_cell(m_sheet, m_skip + n);
    const double x = m_sheet.left + cell.column * m_sheet.pitch_x + m_sheet.offset_x;
    const double y = m_sheet.top + cell.row * m_sheet.pitch_y + m_sheet.offset_y;
    draw_label(cr, m_contents[static_cast<std::size_t>(m_order[static_cast<std::size_t>(n)])], x, y,
               dpi);
  }
}

void LabelDocument::draw_label(cairo_t* cr, const LabelContent& label, double x, double y,
                               double dpi) const {
  const LabelBox box = label_box(m_sheet);
  const Barcode& code = label.code;
  // Checked at the document's own resolution before it was made; a device
  // too coarse for that still gets whole dots, one at least.
  auto size = fit_code(m_sheet, code, label.sku, dpi);
  if (!size) {
    const double dot = kMmPerInch / dpi;
    const int dots =
        std::max(1, static_cast<int>(std::floor(box.inner_width / code.total_columns() / dot)));
    size = CodeSize{dots, dots * dot, std::min(box.code_height, kMaxBarHeightMm)};
  }
  const double left = x + box.pad;
  const double top = y + box.pad;

  cairo_set_source_rgb(cr, 0, 0, 0);
  const PaperFont font{box.font};
  const double ascent = paper_ascent(cr, font);

  // The name, with the price whole at the right when there is one.
  double name_room = box.inner_width;
  if (!label.price.empty()) {
    const double price_width = paper_text_width(cr, label.price, font);
    draw_paper_text(cr, label.price, left, top + ascent, box.inner_width, font, Align::right,
                    Overflow::whole);
    name_room -= price_width + box.font;
  }
  draw_paper_text(cr, label.name, left, top + ascent, std::max(0.0, name_room), font, Align::left);

  // The code, centred in the room between the lines of text, on whole dots.
  const double module = size->module_mm;
  const double code_top = top + box.line + kGapMm;
  const double width = code.total_columns() * module;
  const double height = code.linear() ? size->bar_height_mm : code.total_rows() * module;
  const double origin_x =
      snap(left + (box.inner_width - width) / 2 + code.quiet_left * module, dpi);
  const double origin_y =
      snap(code_top + (box.code_height - height) / 2 + code.quiet_top * module, dpi);
  const double row_height = code.linear() ? height : module;
  for (int row = 0; row < code.rows; ++row) {
    for (int column = 0; column < code.columns;) {
      if (!code.at(row, column)) {
        ++column;
        continue;
      }
      int end = column;
      while (end < code.columns && code.at(row, end)) ++end;
      cairo_rectangle(cr, origin_x + column * module, origin_y + row * row_height,
                      (end - column) * module, row_height);
      column = end;
    }
  }
  cairo_fill(cr);

  // The SKU under the code, smaller if it must be, shortened only as a last resort.
  PaperFont sku_font = font;
  while (paper_text_width(cr, label.sku, sku_font) > box.inner_width && sku_font.size > 1.6) {
    sku_font.size -= 0.2;
  }
  const double sku_top = code_top + box.code_height + kGapMm;
  draw_paper_text(cr, label.sku, left, sku_top + ascent, box.inner_width, sku_font, Align::centre);
}

}  // namespace corvantis
