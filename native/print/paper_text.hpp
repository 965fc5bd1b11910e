#pragma once

#include <cairo.h>

#include <string>
#include <string_view>
#include <vector>

namespace corvantis {

// Text on paper, drawn by Pango: shaped (Arabic joined, Indic clusters),
// laid out in its own direction (Hebrew and Arabic right to left inside a
// left-to-right page), and with every character found in some installed
// font (Japanese, emoji) when the main face lacks it. Sizes are in the
// context's user units (mm on our pages).
struct PaperFont {
  double size = 3.2;
  bool bold = false;
};

enum class Align { left, right, centre };

// What to do with a text wider than its room: end it with "…" (names,
// notes) or draw it whole (figures, which a cut would make wrong).
enum class Overflow { ellipsize, whole };

// The width text takes in font.
double paper_text_width(cairo_t* cr, std::string_view text, PaperFont font);

// The distance from the top of a line of text to its baseline.
double paper_ascent(cairo_t* cr, PaperFont font);

// Draws text on one line with its baseline at y, in the room from x of width.
void draw_paper_text(cairo_t* cr, std::string_view text, double x, double baseline, double width,
                     PaperFont font, Align align, Overflow overflow = Overflow::ellipsize);

// text broken into lines no wider than width: at its own line breaks, then
// between words (inside a word only when one word is wider than the room).
// A tab is a space's worth of room, never a box.
std::vector<std::string> wrap_paper_text(cairo_t* cr, std::string_view text, double width,
                                         PaperFont font);

// A context to measure text for a document before any page is drawn, with
// the same metrics a PDF gets (no hinting).
class MeasuringContext {
 public:
  MeasuringContext();
  ~MeasuringContext();
  MeasuringContext(const MeasuringContext&) = delete;
  MeasuringContext& operator=(const MeasuringContext&) = delete;
  cairo_t* get() const { return m_cr; }

 private:
  cairo_surface_t* m_surface;
  cairo_t* m_cr;
};

}  // namespace corvantis
