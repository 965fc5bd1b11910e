#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/document.hpp"
#include "base/result.hpp"
#include "labels/barcode.hpp"
#include "labels/sheets.hpp"

namespace corvantis {

// What one label shows: the code, the SKU under it, the item's name and,
// when asked for, the price as text with its currency symbol.
struct LabelContent {
  std::string sku;
  std::string name;
  std::string price;  // empty: no price on the label
  Barcode code;
};

// Where one label lands: the page (from 0) and its column and row there.
struct LabelCell {
  int page = 0;
  int column = 0;
  int row = 0;
};

// The n-th cell (from 0) of a run of sheets, filled across then down.
LabelCell label_cell(const LabelSheet& sheet, int n);

// How a code is drawn on a label at a resolution: the module's side in
// device dots and in millimetres, and the bars' height for linear codes.
struct CodeSize {
  int dots = 0;
  double module_mm = 0;
  double bar_height_mm = 0;
};

// The largest whole-dot module with which the code and its quiet zones fit
// the sheet's label at dpi, no larger than a comfortable size; an error
// naming the SKU when even the smallest readable module does not fit.
Result<CodeSize> fit_code(const LabelSheet& sheet, const Barcode& code, std::string_view sku,
                          double dpi);

// Labels on a sheet: `contents` holds each different label once and `order`
// the label for each cell in turn from cell `skip`.
class LabelDocument final : public Document {
 public:
  LabelDocument(LabelSheet sheet, std::vector<LabelContent> contents, std::vector<int> order,
                int skip);

  double page_width_mm() const override { return m_sheet.page_width; }
  double page_height_mm() const override { return m_sheet.page_height; }
  std::string paper_name() const override { return m_sheet.paper; }
  std::string title() const override { return "Labels"; }
  int page_count() const override;
  void draw_page(cairo_t* cr, int index, double dpi) const override;

 private:
  void draw_label(cairo_t* cr, const LabelContent& label, double x, double y, double dpi) const;

  LabelSheet m_sheet;
  std::vector<LabelContent> m_contents;
  std::vector<int> m_order;
  int m_skip = 0;
};

}  // namespace corvantis
