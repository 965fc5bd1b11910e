#pragma once

#include <cairo.h>

#include <string>

namespace corvantis {

// Something to put on paper: pages of one size, each drawn with cairo in
// millimetres with the origin at the page's top left corner. The same
// document is written as PDF by the core and printed by the desktop, so
// what is saved and what is printed are drawn by the same code.
class Document {
 public:
  virtual ~Document() = default;

  virtual double page_width_mm() const = 0;
  virtual double page_height_mm() const = 0;
  // The paper's PWG name when it is a standard one ("iso_a4", "na_letter"),
  // otherwise empty: a paper of the page's size is asked for.
  virtual std::string paper_name() const = 0;
  // The name a print queue shows for the job.
  virtual std::string title() const = 0;
  virtual int page_count() const = 0;

  // Draws page `index` (from 0) onto cr, whose user unit is the millimetre.
  // dpi is the device's resolution, so that what must land on whole device
  // dots (a barcode's modules) can be snapped to them.
  virtual void draw_page(cairo_t* cr, int index, double dpi) const = 0;
};

}  // namespace corvantis
