#pragma once

#include <limits>
#include <span>
#include <string>
#include <string_view>

// Rules that a column's values keep beyond their kind, each stated once:
// the command that writes the column refuses a value that breaks it with the
// rule's own text, and a restore refuses a backup holding such a value
// (known_tables.hpp names the rule beside the column; the restore checks it
// with the SQL made from the same rule).
namespace corvantis::schema {

struct ValueRule {
  // What the command answers for a value that breaks the rule.
  const char* refusal;
  // A number from low to high (either end left out when its flag says so);
  // every allowed number is finite.
  double low = -std::numeric_limits<double>::max();
  double high = std::numeric_limits<double>::max();
  bool above_low = false;  // low itself is not allowed
  // The texts allowed; any text when empty.
  std::span<const char* const> texts = {};

  bool allows(double value) const;
  bool allows(std::string_view text) const;
  // An SQL condition on value (an SQL expression of a number, or of a text
  // when texts are named) that is true when the rule allows it or it is NULL.
  std::string sql(const std::string& value) const;
};

inline constexpr ValueRule kCalibrationOffset{
    "The calibration offset must be between -20 and 20 mm", -20, 20};

inline constexpr ValueRule kLabelPageSide{"The page must be between 0 and 1000 mm each way", 0,
                                          1000, true};
inline constexpr ValueRule kLabelSide{"The label's width and height must be more than 0 mm", 0,
                                      std::numeric_limits<double>::max(), true};
inline constexpr ValueRule kLabelGrid{"The sheet must have 1 to 100 columns and rows", 1, 100};
inline constexpr ValueRule kLabelFirstOffset{"The first label's offsets cannot be negative", 0};

// An order line's quantity and unit cost (the command names which).
inline constexpr ValueRule kOrderAmount{"A quantity or unit cost must be a number of 0 or more", 0};

// A quantity received against an order (a line of 0 receives nothing and
// books no receipt).
inline constexpr ValueRule kReceivedQuantity{"A received quantity must be a number above 0", 0,
                                             std::numeric_limits<double>::max(), true};

// How many pieces one scan of a barcode means.
inline constexpr ValueRule kBarcodePack{"pack must be a whole number of at least 1", 1,
                                        9007199254740991.0};

// How an item is bought: pieces in the unit the supplier sells, and the
// fewest pieces an order asks for.
inline constexpr ValueRule kOrderPack{"order pack must be a whole number of at least 1", 1,
                                      9007199254740991.0};
inline constexpr ValueRule kMinOrder{"minimum order must be a number of 0 or more", 0};

// What one unit of a movement was sold at.
inline constexpr ValueRule kSalePrice{"price must be a number of at least 0", 0};

// What a line of the stock count holds.
inline constexpr ValueRule kCountedQuantity{"A count must be zero or more", 0};

// Which correction a movement is; the program writes these texts itself.
inline constexpr const char* kCorrectionKindTexts[] = {"reversal", "undo"};
inline constexpr ValueRule kCorrectionKind{
    "A correction is a reversal or an undo", -std::numeric_limits<double>::max(),
    std::numeric_limits<double>::max(), false, kCorrectionKindTexts};

// What the user decided about an order; how much has arrived is read from
// its receipts.
inline constexpr const char* kOrderStateTexts[] = {"draft", "sent", "cancelled"};
inline constexpr ValueRule kOrderState{"An order is a draft, sent or cancelled",
                                       -std::numeric_limits<double>::max(),
                                       std::numeric_limits<double>::max(), false, kOrderStateTexts};

// Rules that tie several values of one row together: each says in C++ (for
// the command) and in SQL over the row's columns (for the restore) the same
// condition, side by side in value_rules.cpp.

// A label sheet along one side of the page: the first label's offset, how
// many labels, their pitch, a label's size and the page's size.
struct SheetAxis {
  double offset;
  double count;
  double pitch;
  double label;
  double page;
};

// The columns of label_sheet that hold one side's SheetAxis.
struct SheetAxisColumns {
  const char* offset;
  const char* count;
  const char* pitch;
  const char* label;
  const char* page;
};

struct RowRule {
  // What the command answers for a row that breaks the rule.
  const char* refusal;
  bool (*allows)(const SheetAxis& axis);
  // An SQL condition over the row's columns, true when the rule allows the
  // row or one of its values is NULL (a NULL is refused by its kind).
  std::string (*sql)(const SheetAxisColumns& columns);
};

// Labels one pitch apart must not overlap.
extern const RowRule kLabelPitch;
// The last label must end on the page.
extern const RowRule kLabelsFit;

inline constexpr SheetAxisColumns kSheetAcross{"left_offset", "columns", "pitch_x", "label_width",
                                               "page_width"};
inline constexpr SheetAxisColumns kSheetDown{"top_offset", "rows", "pitch_y", "label_height",
                                             "page_height"};

}  // namespace corvantis::schema
