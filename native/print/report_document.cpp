#include "print/report_document.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "language/translate.hpp"
#include "print/paper_text.hpp"

namespace corvantis {

namespace {

constexpr double kMargin = 15;
constexpr double kHeaderHeight = 24;  // at least; more for a longer contact
constexpr double kContactLine = 4;
constexpr double kFooterHeight = 12;
constexpr double kHeadingHeight = 10;
constexpr double kRowHeight = 6;
constexpr double kFont = 3.2;
constexpr double kSmallestFigure = 2.2;
constexpr double kTextLine = 4.8;
constexpr double kCellPad = 1;
// A text column gives figures its room down to this share of its own.
constexpr double kKeptShare = 0.35;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at <= text.size()) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(std::move(line));
    at = end + 1;
  }
  return lines;
}

int base64_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

struct PngReader {
  const std::string* bytes;
  std::size_t at;
};

cairo_status_t read_png(void* closure, unsigned char* data, unsigned int length) {
  auto* reader = static_cast<PngReader*>(closure);
  if (reader->bytes->size() - reader->at < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, reader->bytes->data() + reader->at, length);
  reader->at += length;
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::string png_of_data_url(std::string_view url) {
  constexpr std::string_view prefix = "data:image/png;base64,";
  if (!url.starts_with(prefix)) return {};
  std::string bytes;
  int bits = 0;
  unsigned value = 0;
  for (char c : url.substr(prefix.size())) {
    const int v = base64_value(c);
    if (v < 0) continue;
    value = (value << 6) | static_cast<unsigned>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes.push_back(static_cast<char>((value >> bits) & 0xFF));
    }
  }
  return bytes;
}

ReportDocument::ReportDocument(ReportInput report, std::string business, std::string logo_png,
                               std::string contact, std::string language)
    : m_report(std::move(report)),
      m_business(std::move(business)),
      m_contact(lines_of(contact)),
      m_language(std::move(language)) {
  const double contact_height = 12 + kContactLine * static_cast<double>(m_contact.size());
  m_header_height = std::max(kHeaderHeight, contact_height);
  if (!logo_png.empty()) {
    PngReader reader{&logo_png, 0};
    cairo_surface_t* logo = cairo_image_surface_create_from_png_stream(read_png, &reader);
    if (cairo_surface_status(logo) == CAIRO_STATUS_SUCCESS &&
        cairo_image_surface_get_width(logo) > 0 && cairo_image_surface_get_height(logo) > 0) {
      m_logo = logo;
    } else {
      cairo_surface_destroy(logo);
    }
  }
  // Lines in order, then onto pages: a heading goes with its column heads
  // and first row, and a table carried on repeats its heads.
  const MeasuringContext measuring;
  const double text_width = page_width_mm() - 2 * kMargin - 2 * kCellPad;
  for (const ReportBlock& block : m_report.blocks) {
    m_columns.push_back(fit_columns(measuring.get(), block));
    m_text.push_back(block.columns.empty()
                         ? wrap_paper_text(measuring.get(), block.text, text_width, {kFont, false})
                         : std::vector<std::string>{});
  }
  const double room = page_height_mm() - 2 * kMargin - m_header_height - kFooterHeight;
  m_pages.emplace_back();
  double used = 0;
  // Starts a new page unless `needed` still fits on this one.
  const auto keep_together = [&](double needed) {
    if (used + needed > room + 1e-9 && !m_pages.back().empty()) {
      m_pages.emplace_back();
      used = 0;
    }
  };
  for (int b = 0; b < static_cast<int>(m_report.blocks.size()); ++b) {
    const ReportBlock& block = m_report.blocks[static_cast<std::size_t>(b)];
    if (block.columns.empty()) {
      // A heading with its first line at least, then line by line.
      const auto& lines = m_text[static_cast<std::size_t>(b)];
      keep_together(kHeadingHeight + kTextLine);
      m_pages.back().push_back(Line{Kind::heading, b, 0});
      used += kHeadingHeight;
      for (int l = 0; l < static_cast<int>(lines.size()); ++l) {
        if (used + kTextLine > room + 1e-9) {
          m_pages.emplace_back();
          used = 0;
        }
        m_pages.back().push_back(Line{Kind::text, b, l});
        used += kTextLine;
      }
      continue;
    }
    const double start = kHeadingHeight + kRowHeight * (block.rows.empty() ? 1 : 2);
    keep_together(start);
    m_pages.back().push_back(Line{Kind::heading, b, 0});
    m_pages.back().push_back(Line{Kind::head, b, 0});
    used += kHeadingHeight + kRowHeight;
    for (int r = 0; r < static_cast<int>(block.rows.size()); ++r) {
      if (used + kRowHeight > room + 1e-9) {
        m_pages.emplace_back();
        m_pages.back().push_back(Line{Kind::head, b, 0});
        used = kRowHeight;
      }
      m_pages.back().push_back(Line{Kind::row, b, r});
      used += kRowHeight;
    }
  }
}

ReportDocument::~ReportDocument() {
  if (m_logo) cairo_surface_destroy(m_logo);
}

std::vector<std::vector<std::string>> ReportDocument::page_plan() const {
  std::vector<std::vector<std::string>> plan;
  for (const auto& page : m_pages) {
    plan.emplace_back();
    for (const Line& line : page) {
      const std::string block = std::to_string(line.block);
      switch (line.kind) {
        case Kind::heading:
          plan.back().push_back("heading:" +
                                m_report.blocks[static_cast<std::size_t>(line.block)].heading);
          break;
        case Kind::head:
          plan.back().push_back("head:" + block);
          break;
        case Kind::row:
          plan.back().push_back("row:" + block + ":" + std::to_string(line.row));
          break;
        case Kind::text:
          plan.back().push_back("text:" + block + ":" + std::to_string(line.row));
          break;
      }
    }
  }
  return plan;
}

ReportDocument::Columns ReportDocument::fit_columns(cairo_t* cr, const ReportBlock& block) const {
  Columns fitted;
  fitted.figure_size = kFont;
  if (block.columns.empty()) return fitted;
  const double width = page_width_mm() - 2 * kMargin;
  double total = 0;
  for (const ReportColumn& column : block.columns) total += column.width;
  std::vector<double> needed(block.columns.size(), 0);
  double short_by = 0;
  double can_give = 0;
  for (std::size_t c = 0; c < block.columns.size(); ++c) {
    const ReportColumn& column = block.columns[c];
    fitted.widths.push_back(width * column.width / total);
    if (!column.right) {
      can_give += fitted.widths[c] * (1 - kKeptShare);
      continue;
    }
    needed[c] = paper_text_width(cr, column.label, {kFont, true});
    for (const auto& row : block.rows) {
      if (c < row.size()) needed[c] = std::max(needed[c], paper_text_width(cr, row[c], {kFont}));
    }
    needed[c] += 2 * kCellPad;
    short_by += std::max(0.0, needed[c] - fitted.widths[c]);
  }
  if (short_by <= 0) return fitted;
  // The text columns give what the figures lack, each in proportion to
  // what it can spare.
  const double given = std::min(short_by, can_give);
  for (std::size_t c = 0; c < block.columns.size(); ++c) {
    if (block.columns[c].right) {
      const double lacking = std::max(0.0, needed[c] - fitted.widths[c]);
      fitted.widths[c] += lacking * given / short_by;
    } else {
      fitted.widths[c] -= given * fitted.widths[c] * (1 - kKeptShare) / can_give;
    }
  }
  // Past that, the figures are set smaller; a figure beyond even that is
  // drawn whole over its neighbour's padding rather than cut.
  for (std::size_t c = 0; c < block.columns.size(); ++c) {
    if (!block.columns[c].right || needed[c] <= fitted.widths[c]) continue;
    const double scale = (fitted.widths[c] - 2 * kCellPad) / (needed[c] - 2 * kCellPad);
    fitted.figure_size = std::max(kSmallestFigure, std::min(fitted.figure_size, kFont * scale));
  }
  return fitted;
}

void ReportDocument::draw_watermark(cairo_t* cr) const {
  if (m_report.watermark.empty()) return;
  cairo_save(cr);
  cairo_translate(cr, page_width_mm() / 2, page_height_mm() / 2);
  cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
  const PaperFont font{40, true};
  const double width = paper_text_width(cr, m_report.watermark, font);
  draw_paper_text(cr, m_report.watermark, -width / 2, 14, width, font, Align::left,
                  Overflow::whole);
  cairo_restore(cr);
}

void ReportDocument::draw_header(cairo_t* cr, int index) const {
  const double width = page_width_mm() - 2 * kMargin;
  double x = kMargin;
  if (m_logo) {
    const double w = cairo_image_surface_get_width(m_logo);
    const double h = cairo_image_surface_get_height(m_logo);
    const double scale = std::min(14.0 / h, 40.0 / w);
    cairo_save(cr);
    cairo_translate(cr, kMargin, kMargin);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, m_logo, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    x += w * scale + 4;
  }
  cairo_set_source_rgb(cr, 0, 0, 0);
  // The right-hand column: the date, then the contact lines under it.
  const double right_width = m_contact.empty() ? 45 : 70;
  const double right = kMargin + width - right_width;
  draw_paper_text(cr, m_business, x, kMargin + 6, right - x - 4, {5.5, true}, Align::left);
  draw_paper_text(cr, m_report.title, x, kMargin + 12, right - x - 4, {4, false}, Align::left);
  draw_paper_text(cr, m_report.date, right, kMargin + 6, right_width, {kFont}, Align::right);
  for (std::size_t i = 0; i < m_contact.size(); ++i) {
    draw_paper_text(cr, m_contact[i], right,
                    kMargin + 6 + kContactLine * static_cast<double>(i + 1), right_width, {kFont},
                    Align::right);
  }
  cairo_set_line_width(cr, 0.3);
  cairo_move_to(cr, kMargin, kMargin + m_header_height - 4);
  cairo_line_to(cr, kMargin + width, kMargin + m_header_height - 4);
  cairo_stroke(cr);
  // The foot.
  const std::string page =
      fill(fill(tr(m_language, "Page {n} of {total}"), "n", std::to_string(index + 1)), "total",
           std::to_string(page_count()));
  draw_paper_text(cr, page, kMargin, page_height_mm() - kMargin, width, {kFont}, Align::centre);
}

void ReportDocument::draw_line(cairo_t* cr, const Line& line, double y) const {
  const auto b = static_cast<std::size_t>(line.block);
  const ReportBlock& block = m_report.blocks[b];
  const double width = page_width_mm() - 2 * kMargin;
  if (line.kind == Kind::heading) {
    draw_paper_text(cr, block.heading, kMargin, y + kHeadingHeight - 3, width, {4.2, true},
                    Align::left);
    return;
  }
  if (line.kind == Kind::text) {
    draw_paper_text(cr, m_text[b][static_cast<std::size_t>(line.row)], kMargin + kCellPad,
                    y + kTextLine - 1.4, width - 2 * kCellPad, {kFont}, Align::left);
    return;
  }
  const Columns& columns = m_columns[b];
  const bool head = line.kind == Kind::head;
  double x = kMargin;
  for (std::size_t c = 0; c < block.columns.size(); ++c) {
    const ReportColumn& column = block.columns[c];
    const double w = columns.widths[c];
    const std::string& text =
        head ? column.label : block.rows[static_cast<std::size_t>(line.row)][c];
    if (column.right) {
      const PaperFont font{head ? kFont : columns.figure_size, head};
      draw_paper_text(cr, text, x + kCellPad, y + kRowHeight - 1.8, w - 2 * kCellPad, font,
                      Align::right, Overflow::whole);
    } else {
      draw_paper_text(cr, text, x + kCellPad, y + kRowHeight - 1.8, w - 2 * kCellPad, {kFont, head},
                      Align::left);
    }
    x += w;
  }
  cairo_set_line_width(cr, head ? 0.25 : 0.1);
  cairo_move_to(cr, kMargin, y + kRowHeight);
  cairo_line_to(cr, kMargin + width, y + kRowHeight);
  cairo_stroke(cr);
}

void ReportDocument::draw_page(cairo_t* cr, int index, double) const {
  draw_watermark(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  draw_header(cr, index);
  double y = kMargin + m_header_height;
  for (const Line& line : m_pages[static_cast<std::size_t>(index)]) {
    draw_line(cr, line, y);
    y += line.kind == Kind::heading ? kHeadingHeight
         : line.kind == Kind::text  ? kTextLine
                                    : kRowHeight;
  }
}

}  // namespace corvantis
