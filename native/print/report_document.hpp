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
// never stands alone at the foot of a page.
class ReportDocument final : public Document {
 public:
  // logo_png: the logo's PNG bytes, or empty for none. contact: a line
  // under the date (the business's e-mail on an order), or empty.
  ReportDocument(ReportInput report, std::string business, std::string logo_png,
                 std::string contact = {});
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
  // "heading:TEXT", "head:BLOCK" or "row:BLOCK:ROW".
  std::vector<std::vector<std::string>> page_plan() const;

 private:
  enum class Kind { heading, head, row };
  struct Line {
    Kind kind;
    int block;
    int row;
  };

  void draw_header(cairo_t* cr, int index) const;
  void draw_line(cairo_t* cr, const Line& line, double y) const;

  ReportInput m_report;
  std::string m_business;
  std::string m_contact;
  cairo_surface_t* m_logo = nullptr;
  std::vector<std::vector<Line>> m_pages;
};

// The bytes of a "data:image/png;base64,..." address, or empty for anything
// else (other image types are not drawn).
std::string png_of_data_url(std::string_view url);

}  // namespace corvantis
