#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "store/records.hpp"

namespace corvantis {

// Takes a command's arguments out of its argument object by key, checking
// JSON types. Every failure is the page-facing text
// "invalid args `<key>` for command `<command>`: <reason>".
class ArgReader {
 public:
  ArgReader(std::string_view command, const nlohmann::json& args)
      : m_command(command), m_args(args) {}

  Result<std::int64_t> integer(const char* key) const;
  Result<double> number(const char* key) const;
  Result<std::string> text(const char* key) const;
  // The text in place, without a copy (for large texts); the view lives as
  // long as the argument object.
  Result<std::string_view> text_view(const char* key) const;
  // A key that is missing or null gives no value.
  Result<std::optional<std::int64_t>> optional_integer(const char* key) const;
  Result<std::optional<std::string>> optional_text(const char* key) const;
  Result<std::optional<double>> optional_number(const char* key) const;
  // An optional array of texts or nulls: no value when the key is missing
  // or null.
  Result<std::optional<std::vector<std::optional<std::string>>>> optional_text_list(
      const char* key) const;
  Result<ItemInput> item(const char* key) const;
  Result<std::vector<ReceiveLine>> receive_lines(const char* key) const;
  // A sequence of integers, each as integer() reads one.
  Result<std::vector<std::int64_t>> integers(const char* key) const;
  // A sequence of texts.
  Result<std::vector<std::string>> texts(const char* key) const;
  Result<BusinessInput> business(const char* key) const;
  // save_order's order: id (0, null or missing for a new one), supplier,
  // note and lines of {id, quantity, unit_cost}.
  Result<OrderInput> order(const char* key) const;
  // save_labels' and print_labels' arguments: labels and sheet, and the
  // optional skip (0), barcode ("auto" or "qr") and price (false).
  Result<LabelRequest> label_request() const;
  Result<LabelSheetInput> label_sheet(const char* key) const;
  Result<ReportInput> report(const char* key) const;
  // "invalid args `key` for command `name`: reason", for a reader of its own.
  std::string invalid(const char* key, std::string_view reason) const;

 private:
  Result<const nlohmann::json*> find(const char* key) const;
  template <class Read>
  auto read(const char* key, Read reader) const
      -> decltype(reader(std::declval<const nlohmann::json&>()));

  std::string_view m_command;
  const nlohmann::json& m_args;
};

}  // namespace corvantis
