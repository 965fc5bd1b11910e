#include "print/paper_text.hpp"

#include <pango/pangocairo.h>

#include <memory>

namespace corvantis {

namespace {

constexpr const char* kFace = "DejaVu Sans";

struct LayoutDeleter {
  void operator()(PangoLayout* layout) const { g_object_unref(layout); }
};
using Layout = std::unique_ptr<PangoLayout, LayoutDeleter>;

// Text a layout may be given: valid UTF-8 (anything else is dropped), tabs
// as spaces, so every character drawn is one a font has.
std::string clean(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const char* at = text.data();
  const char* end = text.data() + text.size();
  while (at < end) {
    const char* valid_end = nullptr;
    g_utf8_validate(at, end - at, &valid_end);
    for (const char* c = at; c < valid_end; ++c) out.push_back(*c == '\t' ? ' ' : *c);
    at = valid_end < end ? valid_end + 1 : end;
  }
  return out;
}

Layout make_layout(cairo_t* cr, std::string_view text, PaperFont font) {
  Layout layout(pango_cairo_create_layout(cr));
  // Metrics as in the PDF, whatever the surface: widths measured for a
  // document are the widths drawn.
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  PangoContext* context = pango_layout_get_context(layout.get());
  pango_cairo_context_set_font_options(context, options);
  cairo_font_options_destroy(options);
  // Our user unit is a millimetre: glyphs placed on whole units would stand
  // apart, and a reader of the PDF would take the gaps for spaces.
  pango_context_set_round_glyph_positions(context, FALSE);
  pango_layout_context_changed(layout.get());

  PangoFontDescription* description = pango_font_description_from_string(kFace);
  pango_font_description_set_absolute_size(description, font.size * PANGO_SCALE);
  pango_font_description_set_weight(description,
                                    font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_layout_set_font_description(layout.get(), description);
  pango_font_description_free(description);
  const std::string cleaned = clean(text);
  pango_layout_set_text(layout.get(), cleaned.data(), static_cast<int>(cleaned.size()));
  return layout;
}

double units(int pango_units) {
  return static_cast<double>(pango_units) / PANGO_SCALE;
}

}  // namespace

double paper_text_width(cairo_t* cr, std::string_view text, PaperFont font) {
  const Layout layout = make_layout(cr, text, font);
  int width = 0;
  pango_layout_get_size(layout.get(), &width, nullptr);
  return units(width);
}

double paper_ascent(cairo_t* cr, PaperFont font) {
  const Layout layout = make_layout(cr, "Ag", font);
  return units(pango_layout_get_baseline(layout.get()));
}

// The longest start of text that, with "…" after it, fits width: found by
// halving over the characters. Pango's own ellipsis would keep the whole
// text in the PDF for a reader to find, beyond what is printed.
std::string shortened(cairo_t* cr, std::string_view text, double width, PaperFont font) {
  std::vector<std::size_t> ends;  // the byte after each character
  const char* end = text.data() + text.size();
  for (const char* at = text.data(); at && at < end;) {
    const char* next = g_utf8_find_next_char(at, end);
    ends.push_back(next ? static_cast<std::size_t>(next - text.data()) : text.size());
    at = next;
  }
  const auto with_ellipsis = [&](std::size_t characters) {
    std::string cut(text.substr(0, characters == 0 ? 0 : ends[characters - 1]));
    while (!cut.empty() && cut.back() == ' ') cut.pop_back();
    return cut + "\u2026";
  };
  std::size_t low = 0;
  std::size_t high = ends.size();
  while (low < high) {
    const std::size_t middle = (low + high + 1) / 2;
    if (paper_text_width(cr, with_ellipsis(middle), font) <= width) {
      low = middle;
    } else {
      high = middle - 1;
    }
  }
  return with_ellipsis(low);
}

void draw_paper_text(cairo_t* cr, std::string_view text, double x, double baseline, double width,
                     PaperFont font, Align align, Overflow overflow) {
  if (text.empty()) return;
  Layout layout = make_layout(cr, text, font);
  pango_layout_set_single_paragraph_mode(layout.get(), TRUE);
  PangoRectangle logical{};
  pango_layout_get_extents(layout.get(), nullptr, &logical);
  if (overflow == Overflow::ellipsize && units(logical.width) > width) {
    layout = make_layout(cr, shortened(cr, text, width, font), font);
    pango_layout_set_single_paragraph_mode(layout.get(), TRUE);
    pango_layout_get_extents(layout.get(), nullptr, &logical);
  }
  const double text_width = units(logical.width);
  double left = x - units(logical.x);
  if (align == Align::right) left = x + width - text_width - units(logical.x);
  if (align == Align::centre) left = x + (width - text_width) / 2 - units(logical.x);
  cairo_move_to(cr, left, baseline - units(pango_layout_get_baseline(layout.get())));
  pango_cairo_show_layout(cr, layout.get());
  cairo_new_path(cr);
}

std::vector<std::string> wrap_paper_text(cairo_t* cr, std::string_view text, double width,
                                         PaperFont font) {
  const std::string cleaned = clean(text);
  const Layout layout = make_layout(cr, cleaned, font);
  pango_layout_set_width(layout.get(), static_cast<int>(width * PANGO_SCALE));
  pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
  std::vector<std::string> lines;
  for (GSList* item = pango_layout_get_lines_readonly(layout.get()); item; item = item->next) {
    const auto* line = static_cast<PangoLayoutLine*>(item->data);
    std::string part = cleaned.substr(static_cast<std::size_t>(line->start_index),
                                      static_cast<std::size_t>(line->length));
    while (!part.empty() && (part.back() == '\n' || part.back() == '\r')) part.pop_back();
    lines.push_back(std::move(part));
  }
  return lines;
}

MeasuringContext::MeasuringContext()
    : m_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1)),
      m_cr(cairo_create(m_surface)) {}

MeasuringContext::~MeasuringContext() {
  cairo_destroy(m_cr);
  cairo_surface_destroy(m_surface);
}

}  // namespace corvantis
