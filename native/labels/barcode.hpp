#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace corvantis {

enum class Symbology { ean13, upca, ean8, itf14, code128, qr };

// Whether text is all ASCII digits of length `digits` whose last digit is the
// GS1 check digit of the others (EAN-13 with 13, UPC-A with 12).
bool has_gs1_check_digit(std::string_view text, std::size_t digits);

// The symbology a SKU is printed in: EAN-13 for 13 digits with a valid check
// digit, UPC-A for 12 such digits, otherwise Code 128; QR when asked for.
Symbology choose_symbology(std::string_view sku, bool qr);

// The symbology a barcode printed on the goods is printed in: a retail code
// in its own (EAN-13, UPC-A, EAN-8 by length, a case's GTIN-14 as ITF-14,
// each with a valid check digit), anything else Code 128; QR when asked for.
Symbology choose_code_symbology(std::string_view code, bool qr);

std::string_view symbology_name(Symbology symbology);

// An encoded symbol as a grid of modules, with the quiet zone (in modules)
// each side must keep clear. Linear symbols have one row, drawn as tall as
// the label allows.
struct Barcode {
  Symbology symbology = Symbology::code128;
  int columns = 0;
  int rows = 0;
  std::vector<bool> dark;  // rows × columns, row by row
  int quiet_left = 0;
  int quiet_right = 0;
  int quiet_top = 0;  // 0 for linear symbols
  int quiet_bottom = 0;

  bool linear() const { return symbology != Symbology::qr; }
  bool at(int row, int column) const {
    return dark[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
                static_cast<std::size_t>(column)];
  }
  int total_columns() const { return columns + quiet_left + quiet_right; }
  int total_rows() const { return rows + quiet_top + quiet_bottom; }
};

// The SKU encoded in the given symbology by the barcode library; the error
// names the SKU.
Result<Barcode> encode_barcode(std::string_view sku, Symbology symbology);

}  // namespace corvantis
