#include "print/report_document.hpp"

#include <algorithm>
#include <cstring>

namespace corvantis {

namespace {

constexpr double kMargin = 15;
constexpr double kHeaderHeight = 24;
constexpr double kFooterHeight = 12;
constexpr double kHeadingHeight = 10;
constexpr double kRowHeight = 6;
constexpr double kFont = 3.2;
constexpr const char* kFace = "DejaVu Sans";

double height_of(int kind) {
  return kind == 0 ? kHeadingHeight : kRowHeight;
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

std::string fitted(cairo_t* cr, const std::string& text, double width) {
  const auto advance = [&](const std::string& s) {
    cairo_text_extents_t extents;
    cairo_text_extents(cr, s.c_str(), &extents);
    return extents.x_advance;
  };
  if (advance(text) <= width) return text;
  std::string cut = text;
  while (!cut.empty()) {
    std::size_t end = cut.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(cut[end]) & 0xC0) == 0x80) --end;
    cut.resize(end);
    if (advance(cut + "\u2026") <= width) return cut + "\u2026";
  }
  return "";
}

void text_at(cairo_t* cr, const std::string& text, double x, double baseline, double width,
             bool right) {
  const std::string shown = fitted(cr, text, width);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, shown.c_str(), &extents);
  cairo_move_to(cr, right ? x + width - extents.x_advance : x, baseline);
  cairo_show_text(cr, shown.c_str());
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
                               std::string contact)
    : m_report(std::move(report)), m_business(std::move(business)), m_contact(std::move(contact)) {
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
  const double room = page_height_mm() - 2 * kMargin - kHeaderHeight - kFooterHeight;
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
      }
    }
  }
  return plan;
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
  cairo_select_font_face(cr, kFace, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, 5.5);
  text_at(cr, m_business, x, kMargin + 6, kMargin + width - x - 45, false);
  cairo_select_font_face(cr, kFace, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 4);
  const double beside_title = m_contact.empty() ? 45 : 62;
  text_at(cr, m_report.title, x, kMargin + 12, kMargin + width - x - beside_title, false);
  cairo_set_font_size(cr, kFont);
  text_at(cr, m_report.date, kMargin + width - 45, kMargin + 6, 45, true);
  if (!m_contact.empty()) text_at(cr, m_contact, kMargin + width - 60, kMargin + 12, 60, true);
  cairo_set_line_width(cr, 0.3);
  cairo_move_to(cr, kMargin, kMargin + kHeaderHeight - 4);
  cairo_line_to(cr, kMargin + width, kMargin + kHeaderHeight - 4);
  cairo_stroke(cr);
  // The foot.
  const std::string page =
      "Page " + std::to_string(index + 1) + " of " + std::to_string(page_count());
  cairo_text_extents_t extents;
  cairo_text_extents(cr, page.c_str(), &extents);
  cairo_move_to(cr, (page_width_mm() - extents.x_advance) / 2, page_height_mm() - kMargin);
  cairo_show_text(cr, page.c_str());
}

void ReportDocument::draw_line(cairo_t* cr, const Line& line, double y) const {
  const ReportBlock& block = m_report.blocks[static_cast<std::size_t>(line.block)];
  const double width = page_width_mm() - 2 * kMargin;
  if (line.kind == Kind::heading) {
    cairo_select_font_face(cr, kFace, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 4.2);
    text_at(cr, block.heading, kMargin, y + kHeadingHeight - 3, width, false);
    return;
  }
  double total = 0;
  for (const ReportColumn& column : block.columns) total += column.width;
  const bool head = line.kind == Kind::head;
  cairo_select_font_face(cr, kFace, CAIRO_FONT_SLANT_NORMAL,
                         head ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, kFont);
  double x = kMargin;
  for (std::size_t c = 0; c < block.columns.size(); ++c) {
    const ReportColumn& column = block.columns[c];
    const double w = width * column.width / total;
    const std::string& text =
        head ? column.label : block.rows[static_cast<std::size_t>(line.row)][c];
    text_at(cr, text, x + 1, y + kRowHeight - 1.8, w - 2, column.right);
    x += w;
  }
  cairo_set_line_width(cr, head ? 0.25 : 0.1);
  cairo_move_to(cr, kMargin, y + kRowHeight);
  cairo_line_to(cr, kMargin + width, y + kRowHeight);
  cairo_stroke(cr);
}

void ReportDocument::draw_page(cairo_t* cr, int index, double) const {
  draw_header(cr, index);
  double y = kMargin + kHeaderHeight;
  for (const Line& line : m_pages[static_cast<std::size_t>(index)]) {
    draw_line(cr, line, y);
    y += height_of(line.kind == Kind::heading ? 0 : 1);
  }
}

}  // namespace corvantis
