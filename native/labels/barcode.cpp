#include "labels/barcode.hpp"

#include <zint.h>

#include <memory>

namespace corvantis {

namespace {

struct SymbolDeleter {
  void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};

bool all_digits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

bool has_gs1_check_digit(std::string_view text, std::size_t digits) {
  if (text.size() != digits || !all_digits(text)) return false;
  // Weights 3 and 1 alternate from the digit next to the check digit.
  int sum = 0;
  for (std::size_t i = 0; i + 1 < digits; ++i) {
    const int digit = text[digits - 2 - i] - '0';
    sum += i % 2 == 0 ? 3 * digit : digit;
  }
  return (10 - sum % 10) % 10 == text[digits - 1] - '0';
}

Symbology choose_symbology(std::string_view sku, bool qr) {
  if (qr) return Symbology::qr;
  if (has_gs1_check_digit(sku, 13)) return Symbology::ean13;
  if (has_gs1_check_digit(sku, 12)) return Symbology::upca;
  return Symbology::code128;
}

Symbology choose_code_symbology(std::string_view code, bool qr) {
  if (qr) return Symbology::qr;
  if (has_gs1_check_digit(code, 13)) return Symbology::ean13;
  if (has_gs1_check_digit(code, 12)) return Symbology::upca;
  if (has_gs1_check_digit(code, 8)) return Symbology::ean8;
  if (has_gs1_check_digit(code, 14)) return Symbology::itf14;
  return Symbology::code128;
}

std::string_view symbology_name(Symbology symbology) {
  switch (symbology) {
    case Symbology::ean13:
      return "EAN-13";
    case Symbology::upca:
      return "UPC-A";
    case Symbology::ean8:
      return "EAN-8";
    case Symbology::itf14:
      return "ITF-14";
    case Symbology::code128:
      return "Code 128";
    case Symbology::qr:
      return "QR";
  }
  return "";
}

Result<Barcode> encode_barcode(std::string_view sku, Symbology symbology) {
  const std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
  if (!symbol) return fail("out of memory encoding a barcode");
  Barcode code;
  code.symbology = symbology;
  switch (symbology) {
    case Symbology::ean13:
      symbol->symbology = BARCODE_EANX;
      code.quiet_left = 11;  // GS1's quiet zones for EAN-13
      code.quiet_right = 7;
      break;
    case Symbology::upca:
      symbol->symbology = BARCODE_UPCA;
      code.quiet_left = code.quiet_right = 9;
      break;
    case Symbology::ean8:
      symbol->symbology = BARCODE_EANX;
      code.quiet_left = code.quiet_right = 7;  // GS1's quiet zones for EAN-8
      break;
    case Symbology::itf14:
      // The bearer bars the library would draw around it are left off:
      // they guard against a short scan on a rough carton, not on a label.
      symbol->symbology = BARCODE_ITF14;
      symbol->output_options = 0;
      symbol->border_width = 0;
      code.quiet_left = code.quiet_right = 10;
      break;
    case Symbology::code128:
      symbol->symbology = BARCODE_CODE128;
      code.quiet_left = code.quiet_right = 10;
      break;
    case Symbology::qr:
      symbol->symbology = BARCODE_QRCODE;
      code.quiet_left = code.quiet_right = code.quiet_top = code.quiet_bottom = 4;
      break;
  }
  symbol->input_mode = UNICODE_MODE;
  // The library works out the check digit of ITF-14 and EAN-8 itself and
  // takes the digits before it (eight digits would be an EAN-13 to it); the
  // one given was checked when the symbology was chosen.
  std::string_view input = sku;
  if (symbology == Symbology::itf14) input = sku.substr(0, 13);
  if (symbology == Symbology::ean8) input = sku.substr(0, 7);
  const int status =
      ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(input.data()),
                      static_cast<int>(input.size()));
  if (status >= ZINT_ERROR) {
    return fail("The SKU \u201C" + std::string(sku) + "\u201D cannot be written as " +
                std::string(symbology_name(symbology)) + ": " + symbol->errtxt);
  }
  code.columns = symbol->width;
  code.rows = symbol->rows;
  code.dark.resize(static_cast<std::size_t>(code.columns) * static_cast<std::size_t>(code.rows));
  for (int row = 0; row < code.rows; ++row) {
    for (int column = 0; column < code.columns; ++column) {
      // The library keeps each row's modules as bits, eight to a byte.
      const bool set = ((symbol->encoded_data[row][column >> 3] >> (column & 7)) & 1) != 0;
      code.dark[static_cast<std::size_t>(row) * static_cast<std::size_t>(code.columns) +
                static_cast<std::size_t>(column)] = set;
    }
  }
  return code;
}

}  // namespace corvantis
