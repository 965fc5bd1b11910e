#pragma once

#include <string>
#include <vector>

#include "base/document.hpp"
#include "store/records.hpp"

namespace corvantis {

// A report on A4: the business's name and logo, the title and the date at
// the top of every page, "Page N of M" at the foot, and the blocks' tables
// laid out line by line. A row is never split across pages; a table that
// goes on to the next page repeats its column heads there, and a heading
// never stands alone at the foot of a page. A figure (a right-aligned
// column) is never cut: its column takes room from the text columns, and
// only past that are its figures set smaller. A block of text is wrapped
// into as many lines as it needs.
class ReportDocument final : public Document {
 public:
  // logo_png: the logo's PNG bytes, or empty for none. contact: lines under
  // the date, one to a line break (an order's e-mail, phone and address),
  // or empty. language: the interface language its own words ("Page 1 of
  // 2") are written in.
  ReportDocument(ReportInput report, std::string business, std::string logo_png,
                 std::string contact = {}, std::string language = "en");
  ~ReportDocument() override;
  ReportDocument(const ReportDocument&) = delete;
  ReportDocument& operator=(const ReportDocument&) = delete;

  double page_width_mm() const override { return 210; }
  double page_height_mm() const override { return 297; }
  std::string paper_name() const override { return "iso_a4"; }
  std::string title() const override { return m_report.title; }
  int page_count() const override { return static_cast<int>(m_pages.size()); }
  void draw_page(cairo_t* cr, int index, double dpi) const override;

  // What each page holds, for tests: per page, its lines as
  // "heading:TEXT", "head:BLOCK", "row:BLOCK:ROW" or "text:BLOCK:LINE".
  std::vector<std::vector<std::string>> page_plan() const;

 private:
  enum class Kind { heading, head, row, text };
  struct Line {
    Kind kind;
    int block;
    int row;
  };

  void draw_header(cairo_t* cr, int index) const;
  void draw_line(cairo_t* cr, const Line& line, double y) const;

  // How a block's columns are laid out: each column's width, and the size
  // its figures are set in.
  struct Columns {
    std::vector<double> widths;
    double figure_size = 0;
  };
  Columns fit_columns(cairo_t* cr, const ReportBlock& block) const;
  void draw_watermark(cairo_t* cr) const;

  ReportInput m_report;
  std::string m_business;
  std::vector<std::string> m_contact;
  std::string m_language;
  double m_header_height = 0;
  std::vector<Columns> m_columns;                // per block
  std::vector<std::vector<std::string>> m_text;  // per block, its wrapped lines
  cairo_surface_t* m_logo = nullptr;
  std::vector<std::vector<Line>> m_pages;
};

// The bytes of a "data:image/png;base64,..." address, or empty for anything
// else (other image types are not drawn).
std::string png_of_data_url(std::string_view url);

}  // namespace corvantis
