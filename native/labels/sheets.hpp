#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "store/sql.hpp"

namespace corvantis {

// A sheet of labels, every length in millimetres from the page's top left
// corner: the page, one label, the grid, where the first label's corner is
// and the distance from one label's corner to the next across and down.
struct LabelSheet {
  std::string id;
  std::string name;
  std::string paper;  // PWG paper name, or empty for a page of its own size
  double page_width = 0;
  double page_height = 0;
  double label_width = 0;
  double label_height = 0;
  int columns = 1;
  int rows = 1;
  double left = 0;
  double top = 0;
  double pitch_x = 0;
  double pitch_y = 0;
  bool custom = false;
  // The calibration kept for this sheet: how far every label is moved, for
  // printers that shift the page.
  double offset_x = 0;
  double offset_y = 0;

  int labels_per_page() const { return columns * rows; }
};

// The sheets sold in shops, with their published geometry.
const std::vector<LabelSheet>& builtin_label_sheets();

// Every sheet: the built-in ones, then the user's own, each with its
// calibration.
Result<std::vector<LabelSheet>> load_label_sheets(sql::Connection& db);

// One sheet by id, with its calibration; no value when there is none.
Result<std::optional<LabelSheet>> find_label_sheet(sql::Connection& db, std::string_view id);

// The sheets as the JSON array list_label_sheets answers.
std::string label_sheets_json(const std::vector<LabelSheet>& sheets);

// Why a sheet's numbers cannot make a sheet of labels, or nothing when they can.
std::optional<std::string> label_sheet_problem(const LabelSheet& sheet);

}  // namespace corvantis
