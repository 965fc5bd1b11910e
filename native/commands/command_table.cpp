/*
 * Maps each command name to the code that reads its arguments and runs its handler. An entry's
 * function gets a Call, takes typed values out of c.args and passes them on with c.store,
 * c.desktop or both. The steps are chained with and_then, so the first bad argument ends the chain
 * with its error and the handler does not run. Beside the function, an entry states whether the
 * command reads or writes and whether it asks the user. find_command looks up one entry, and
 * reading_commands_json lists the names marked as reading.
 */
#include "commands/command_table.hpp"

#include "base/languages.hpp"
#include "commands/commands.hpp"
#include "store/value_rules.hpp"

namespace corvantis {

namespace {

// The journal's filter: every key optional.
Result<journal::MovementFilter> movement_filter(const ArgReader& args, bool with_item) {
  // With with_item false the "item" key is not looked at, so it is ignored even when its type is
  // wrong. list_movements passes true, export_movements_csv false.
  journal::MovementFilter filter;
  if (with_item) {
    auto item = args.optional_integer("item");
    if (!item) return fail(item.error());
    filter.item = *item;
  }
  // Each pair joins a key with the filter member it fills. A missing or null key becomes an empty
  // string, so the filter cannot tell "not given" from "given as empty".
  for (auto [key, target] : {std::pair{"from", &filter.from},
                             {"to", &filter.to},
                             {"text", &filter.text},
                             {"direction", &filter.direction}}) {
    auto value = args.optional_text(key);
    if (!value) return fail(value.error());
    *target = value->value_or("");
  }
  auto words = args.optional_text_list("reason_words");
  if (!words) return fail(words.error());
  if (*words) {
    // The limit counts the list as sent, before null and empty entries are dropped below. A list
    // of exactly kMostReasonWords passes.
    if ((*words)->size() > journal::kMostReasonWords) {
      return fail(
          args.invalid("reason_words",
                       "expected at most " + std::to_string(journal::kMostReasonWords) + " texts"));
    }
    for (const std::optional<std::string>& word : **words) {
      // Null and empty words are left out, so ["sale", null, ""] leaves only "sale" in the filter.
      if (word && !word->empty()) filter.reason_words.push_back(*word);
    }
  }
  return filter;
}

// One of two words, or no value when the key is missing or null.
Result<std::optional<bool>> optional_word(const ArgReader& args, const char* key,
                                          std::string_view yes, std::string_view no) {
  // There are three good outcomes: true for the first word, false for the second, and no value.
  // The words are compared exactly, and any other text is an error that names both, such as:
  // expected "new" or "all".
  auto word = args.optional_text(key);
  if (!word) return fail(word.error());
  if (!*word) return std::optional<bool>();
  if (**word == yes) return std::optional<bool>(true);
  if (**word == no) return std::optional<bool>(false);
  return fail(
      args.invalid(key, "expected \"" + std::string(yes) + "\" or \"" + std::string(no) + "\""));
}

// What the user chose in an import's preview: the columns' fields, whether
// rows update their namesakes ("update" or "create"), and whether the
// file's quantities are taken for "new" items only or for "all".
Result<import::Choices> import_choices(const ArgReader& args) {
  import::Choices choices;
  // A missing list stays "no value" and is passed on that way. Inside a given list, null entries
  // keep their places, so each entry still belongs to its column by position.
  auto columns = args.optional_text_list("columns");
  if (!columns) return fail(columns.error());
  choices.columns = std::move(*columns);
  auto namesakes = optional_word(args, "namesakes", "update", "create");
  if (!namesakes) return fail(namesakes.error());
  // Without a choice, rows create new items instead of updating those of the same name.
  choices.update_namesakes = namesakes->value_or(false);
  auto quantities = optional_word(args, "quantities", "new", "all");
  if (!quantities) return fail(quantities.error());
  // Unlike namesakes, this stays without a value when the user gave none, so the import can tell
  // "not chosen" from both answers.
  choices.new_quantities_only = *quantities;
  return choices;
}

// Each entry reads its arguments in order, stopping at the first bad one,
// then runs its handler.
constexpr Command kCommands[] = {
    {"list_items", [](const Call& c) { return commands::list_items(c.store); }, Access::reads,
     Asks::nothing},
    {"list_first_items", [](const Call& c) { return commands::list_first_items(c.store); },
     Access::reads, Asks::nothing},
    {"get_item",
     [](const Call& c) {
       // The id must be a JSON integer: 12 is taken, while 12.0 and "12" are refused before the
       // store is touched.
       return c.args.integer("id").and_then(
           [&](std::int64_t id) { return commands::get_item(c.store, id); });
     },
     Access::reads, Asks::nothing},
    {"get_items",
     [](const Call& c) {
       // The whole list is read before the handler runs, so one element that is not an integer
       // refuses the command instead of being skipped.
       return c.args.integers("ids").and_then(
           [&](const std::vector<std::int64_t>& ids) { return commands::get_items(c.store, ids); });
     },
     Access::reads, Asks::nothing},
    {"get_barcodes",
     [](const Call& c) {
       return c.args.integers("ids").and_then([&](const std::vector<std::int64_t>& ids) {
         return commands::get_barcodes(c.store, ids);
       });
     },
     Access::reads, Asks::nothing},
    {"find_code",
     [](const Call& c) {
       // The code goes on exactly as typed or scanned; no trimming is done at this point.
       return c.args.text("code").and_then(
           [&](const std::string& code) { return commands::find_code(c.store, code); });
     },
     Access::reads, Asks::nothing},
    {"store_version", [](const Call& c) { return commands::store_version(c.store); }, Access::reads,
     Asks::nothing},
    {"save_item",
     [](const Call& c) {
       // c.args.item checks JSON types only. A missing field is no error here and reaches
       // save_item as the default of ItemInput.
       return c.args.item("item").and_then(
           [&](const ItemInput& item) { return commands::save_item(c.store, item); });
     },
     Access::writes, Asks::nothing},
    {"delete_item",
     [](const Call& c) {
       return c.args.integer("id").and_then(
           [&](std::int64_t id) { return commands::delete_item(c.store, id); });
     },
     Access::writes, Asks::nothing},
    {"adjust_stock",
     [](const Call& c) {
       // The arguments are read in the order id, change, reason, price, so with several bad ones
       // the error is about the first of these. The inner lambdas may capture by reference because
       // they run at once, while the outer values are still alive.
       return c.args.integer("id").and_then([&](std::int64_t id) {
         return c.args.number("change").and_then([&](double change) {
           return c.args.text("reason").and_then([&](const std::string& reason) {
             // Anything but a number (or none) is answered as the rule says.
             auto price = c.args.optional_number("price");
             // The reader's own "invalid args" text is dropped for the rule's refusal, so a price
             // sent as the text "5" gets the latter. The Result type is spelled out because both
             // returns of the lambda must have the same type.
             if (!price) return Result<std::string>(fail(schema::kSalePrice.refusal));
             return commands::adjust_stock(c.store, id, change, reason, *price);
           });
         });
       });
     },
     Access::writes, Asks::nothing},
    {"receive_stock",
     [](const Call& c) {
       // The reference must be given as text, though it may be empty; a missing or null one is
       // refused. receive_order is more lenient and takes it as optional.
       return c.args.receive_lines("lines").and_then([&](const std::vector<ReceiveLine>& lines) {
         return c.args.text("reference").and_then([&](const std::string& reference) {
           return commands::receive_stock(c.store, lines, reference);
         });
       });
     },
     Access::writes, Asks::nothing},
    {"get_log",
     [](const Call& c) {
       return c.args.integer("id").and_then(
           [&](std::int64_t id) { return commands::get_log(c.store, id); });
     },
     Access::reads, Asks::nothing},
    {"get_business", [](const Call& c) { return commands::get_business(c.store); }, Access::reads,
     Asks::nothing},
    {"save_business",
     [](const Call& c) {
       // The logo is not part of this record, so a page that saves its form here does not have to
       // send the image back.
       return c.args.business("business").and_then([&](const BusinessInput& business) {
         return commands::save_business(c.store, business);
       });
     },
     Access::writes, Asks::nothing},
    {"save_logo",
     [](const Call& c) {
       return c.args.text("logo").and_then(
           [&](const std::string& logo) { return commands::save_logo(c.store, logo); });
     },
     Access::writes, Asks::nothing},
    {"remove_logo", [](const Call& c) { return commands::remove_logo(c.store); }, Access::writes,
     Asks::nothing},
    {"get_language", [](const Call& c) { return commands::get_language(c.store); }, Access::reads,
     Asks::nothing},
    {"save_language",
     [](const Call& c) {
       return c.args.text("language")
           .and_then([&](const std::string& language) -> Result<std::string> {
             // The language is checked before it is stored. The list in the message is written out
             // by hand, here and in interface_texts, so a change to is_interface_language has to
             // be carried over to both.
             if (!is_interface_language(language)) {
               return fail(
                   c.args.invalid("language", "expected one of en, de, fr, es, it, nl, pt-BR"));
             }
             return commands::save_language(c.store, language);
           });
     },
     Access::writes, Asks::nothing},
    // Without a language, the stored one's: the page asks for that at its
    // start, before it knows which language it is.
    {"interface_texts",
     [](const Call& c) {
       return c.args.optional_text("language")
           .and_then([&](const std::optional<std::string>& language) -> Result<std::string> {
             // Only a missing or null language falls back to the stored one. A given language that
             // is not known is refused, not replaced by a default.
             if (!language) return commands::interface_texts_stored(c.store);
             if (!is_interface_language(*language)) {
               return fail(
                   c.args.invalid("language", "expected one of en, de, fr, es, it, nl, pt-BR"));
             }
             return commands::interface_texts(*language);
           });
     },
     Access::reads, Asks::nothing},
    {"export_csv", [](const Call& c) { return commands::export_csv(c.store, c.desktop); },
     Access::writes, Asks::user},
    {"open_url",
     [](const Call& c) {
       // Uses the desktop and no store, yet is marked as writing, which keeps it out of the list
       // that reading_commands_json gives.
       return c.args.text("url").and_then(
           [&](const std::string& url) { return commands::open_url(c.desktop, url); });
     },
     Access::writes, Asks::nothing},

    // Stock count.
    {"get_count", [](const Call& c) { return commands::get_count(c.store); }, Access::reads,
     Asks::nothing},
    {"set_count",
     [](const Call& c) {
       return c.args.integer("id").and_then([&](std::int64_t id) {
         // The count may be a fraction, and zero is a value like any other. A missing or null
         // count is an error, not a zero.
         return c.args.number("counted").and_then(
             [&](double counted) { return commands::set_count(c.store, id, counted); });
       });
     },
     Access::writes, Asks::nothing},
    {"remove_count_line",
     [](const Call& c) {
       return c.args.integer("id").and_then(
           [&](std::int64_t id) { return commands::remove_count_line(c.store, id); });
     },
     Access::writes, Asks::nothing},
    {"discard_count", [](const Call& c) { return commands::discard_count(c.store); },
     Access::writes, Asks::nothing},
    {"apply_count",
     [](const Call& c) {
       // An empty reference is accepted, but the key has to be there.
       return c.args.text("reference").and_then([&](const std::string& reference) {
         return commands::apply_count(c.store, reference);
       });
     },
     Access::writes, Asks::nothing},

    // Backups.
    {"list_backups", [](const Call& c) { return commands::list_backups(c.store); }, Access::reads,
     Asks::nothing},
    {"create_backup", [](const Call& c) { return commands::create_backup(c.store); },
     Access::writes, Asks::nothing},
    {"restore_backup",
     [](const Call& c) {
       // The backup is chosen by name as plain text; this entry only makes sure that it is a text.
       return c.args.text("name").and_then(
           [&](const std::string& name) { return commands::restore_backup(c.store, name); });
     },
     Access::writes, Asks::nothing},
    {"delete_backup",
     [](const Call& c) {
       return c.args.text("name").and_then(
           [&](const std::string& name) { return commands::delete_backup(c.store, name); });
     },
     Access::writes, Asks::nothing},
    {"save_backup_copy",
     [](const Call& c) { return commands::save_backup_copy(c.store, c.desktop); }, Access::writes,
     Asks::user},
    {"restore_backup_file",
     [](const Call& c) { return commands::restore_backup_file(c.store, c.desktop); },
     Access::writes, Asks::user},
    {"backup_place", [](const Call& c) { return commands::backup_place(c.store); }, Access::reads,
     Asks::nothing},
    {"open_backup_folder",
     [](const Call& c) { return commands::open_backup_folder(c.store, c.desktop); }, Access::writes,
     Asks::nothing},
    {"choose_backup_file",
     [](const Call& c) { return commands::choose_backup_file(c.store, c.desktop); }, Access::writes,
     Asks::user},
    {"restore_chosen_file", [](const Call& c) { return commands::restore_chosen_file(c.store); },
     Access::writes, Asks::nothing},
    {"forget_chosen_file", [](const Call& c) { return commands::forget_chosen_file(c.store); },
     Access::writes, Asks::nothing},

    // Import from CSV.
    {"choose_import_file", [](const Call& c) { return commands::choose_import_file(c.desktop); },
     Access::writes, Asks::user},
    {"preview_import",
     [](const Call& c) {
       // The file's text is taken as a view, so a large CSV is not copied. The view points into
       // the argument object behind c.args, which outlives the nested calls because they all
       // finish before this function returns.
       return c.args.text_view("text").and_then([&](std::string_view text) {
         return c.args.text("file_name").and_then([&](const std::string& file_name) {
           return import_choices(c.args).and_then([&](const import::Choices& choices) {
             return commands::preview_import(c.store, text, file_name, choices);
           });
         });
       });
     },
     Access::writes, Asks::nothing},
    {"import_csv",
     [](const Call& c) {
       // Takes the same text, file_name and choices as preview_import, through the same
       // import_choices, so both commands understand an identical set of arguments in the same
       // way.
       return c.args.text_view("text").and_then([&](std::string_view text) {
         return c.args.text("file_name").and_then([&](const std::string& file_name) {
           return import_choices(c.args).and_then([&](const import::Choices& choices) {
             // A missing or null fingerprint is passed on as no value and is not an error at this
             // level.
             return c.args.optional_text("fingerprint")
                 .and_then([&](const std::optional<std::string>& fingerprint) {
                   return commands::import_csv(c.store, text, file_name, choices, fingerprint);
                 });
           });
         });
       });
     },
     Access::writes, Asks::nothing},

    // The movement journal and corrections.
    {"list_movements",
     [](const Call& c) {
       // This filter includes the item. With no arguments given, the handler gets empty filter
       // texts, offset 0 and limit 100.
       return movement_filter(c.args, true).and_then([&](const journal::MovementFilter& filter) {
         return c.args.optional_integer("offset").and_then([&](std::optional<std::int64_t> offset) {
           return c.args.optional_integer("limit").and_then([&](std::optional<std::int64_t> limit) {
             // The defaults stand in only for missing or null values. An offset or limit that was
             // given goes on unchanged, whatever its size or sign.
             return commands::list_movements(c.store, filter, offset.value_or(0),
                                             limit.value_or(100));
           });
         });
       });
     },
     Access::reads, Asks::nothing},
    {"reverse_movement",
     [](const Call& c) {
       return c.args.integer("id").and_then(
           [&](std::int64_t id) { return commands::reverse_movement(c.store, id); });
     },
     Access::writes, Asks::nothing},
    {"undo",
     [](const Call& c) {
       // The key is "movements", a list of integer ids. An empty list is valid here and reaches
       // the handler.
       return c.args.integers("movements").and_then([&](const std::vector<std::int64_t>& ids) {
         return commands::undo(c.store, ids);
       });
     },
     Access::writes, Asks::nothing},
    {"last_movements", [](const Call& c) { return commands::last_movements(c.store); },
     Access::reads, Asks::nothing},
    {"stock_at",
     [](const Call& c) {
       // The date is passed on as text; its form is not checked while the arguments are read.
       return c.args.text("date").and_then(
           [&](const std::string& date) { return commands::stock_at(c.store, date); });
     },
     Access::reads, Asks::nothing},
    {"stock_values",
     [](const Call& c) {
       // One entry that is not a text refuses the whole list. The dates are handed over in the
       // order sent, with repeats kept.
       return c.args.texts("dates").and_then([&](const std::vector<std::string>& dates) {
         return commands::stock_values(c.store, dates);
       });
     },
     Access::reads, Asks::nothing},
    {"sales_report",
     [](const Call& c) {
       // Both ends of the period are required here, whereas movement_filter treats the same two
       // keys as optional.
       return c.args.text("from").and_then([&](const std::string& from) {
         return c.args.text("to").and_then(
             [&](const std::string& to) { return commands::sales_report(c.store, from, to); });
       });
     },
     Access::reads, Asks::nothing},
    {"slow_movers",
     [](const Call& c) {
       // The number of days must be a whole JSON integer, so 30.5 is refused. Zero and negative
       // numbers are passed on.
       return c.args.integer("days").and_then(
           [&](std::int64_t days) { return commands::slow_movers(c.store, days); });
     },
     Access::reads, Asks::nothing},
    {"stock_ageing", [](const Call& c) { return commands::stock_ageing(c.store); }, Access::reads,
     Asks::nothing},
    {"export_movements_csv",
     [](const Call& c) {
       // Passing false leaves the item out of the filter, so the export is not narrowed to one
       // item even if the page sends that key.
       return movement_filter(c.args, false).and_then([&](const journal::MovementFilter& filter) {
         return commands::export_movements_csv(c.store, c.desktop, filter);
       });
     },
     Access::writes, Asks::user},
    {"export_report_csv",
     [](const Call& c) {
       // The report arrives finished from the page. By the time the handler gets it, each block
       // has at least one column and each row has as many texts as there are columns.
       return c.args.report("report").and_then([&](const ReportInput& report) {
         return commands::export_report_csv(c.store, c.desktop, report);
       });
     },
     Access::writes, Asks::user},
    // Paper.
    {"print_report",
     [](const Call& c) {
       // Takes the same report as export_report_csv but is marked as reading, so it appears in
       // reading_commands_json and the export does not.
       return c.args.report("report").and_then([&](const ReportInput& report) {
         return commands::print_report(c.store, c.desktop, report);
       });
     },
     Access::reads, Asks::user},

    // Labels.
    {"list_label_sheets", [](const Call& c) { return commands::list_label_sheets(c.store); },
     Access::reads, Asks::nothing},
    {"save_labels",
     [](const Call& c) {
       // label_request takes no key, as it reads labels, sheet, skip, barcode and price from the
       // top level of the arguments itself.
       return c.args.label_request().and_then([&](const LabelRequest& request) {
         return commands::save_labels(c.store, c.desktop, request);
       });
     },
     Access::writes, Asks::user},
    {"print_labels",
     [](const Call& c) {
       // Read by the same method as save_labels, so one set of arguments works for both. Only the
       // marking differs: printing counts as reading, saving a file as writing.
       return c.args.label_request().and_then([&](const LabelRequest& request) {
         return commands::print_labels(c.store, c.desktop, request);
       });
     },
     Access::reads, Asks::user},
    {"save_label_sheet",
     [](const Call& c) {
       // Here "sheet" is an object with the measures of a label sheet, while for save_labels and
       // print_labels the same key is a text.
       return c.args.label_sheet("sheet").and_then([&](const LabelSheetInput& sheet) {
         return commands::save_label_sheet(c.store, sheet);
       });
     },
     Access::writes, Asks::nothing},
    {"delete_label_sheet",
     [](const Call& c) {
       // Label sheets have text ids, unlike items and orders, so a number is refused here.
       return c.args.text("id").and_then(
           [&](const std::string& id) { return commands::delete_label_sheet(c.store, id); });
     },
     Access::writes, Asks::nothing},
    {"calibrate_label_sheet",
     [](const Call& c) {
       return c.args.text("id").and_then([&](const std::string& id) {
         // Both numbers must be given, even when only one of them is to change; a missing one is
         // not taken as 0. Negative numbers and fractions pass.
         return c.args.number("x").and_then([&](double x) {
           return c.args.number("y").and_then(
               [&](double y) { return commands::calibrate_label_sheet(c.store, id, x, y); });
         });
       });
     },
     Access::writes, Asks::nothing},
    // Purchase orders.
    {"suggest_orders", [](const Call& c) { return commands::suggest_orders(c.store); },
     Access::reads, Asks::nothing},
    {"save_order",
     [](const Call& c) {
       // One command serves new and existing orders. An id of 0, null or none stands for a new
       // order, while the lines array is required in either case.
       return c.args.order("order").and_then(
           [&](const OrderInput& order) { return commands::save_order(c.store, order); });
     },
     Access::writes, Asks::nothing},
    {"list_orders", [](const Call& c) { return commands::list_orders(c.store); }, Access::reads,
     Asks::nothing},
    {"get_order",
     [](const Call& c) {
       return c.args.integer("id").and_then(
           [&](std::int64_t id) { return commands::get_order(c.store, id); });
     },
     Access::reads, Asks::nothing},
    {"mark_order_sent",
     [](const Call& c) {
       // The entry only reads the id; whether the order's state allows the change is not looked at
       // here.
       return c.args.integer("id").and_then(
           [&](std::int64_t id) { return commands::mark_order_sent(c.store, id); });
     },
     Access::writes, Asks::nothing},
    {"cancel_order",
     [](const Call& c) {
       return c.args.integer("id").and_then(
           [&](std::int64_t id) { return commands::cancel_order(c.store, id); });
     },
     Access::writes, Asks::nothing},
    {"receive_order",
     [](const Call& c) {
       // Reads id, then lines, then reference. An empty array of lines gets past the reading and
       // is handed on as an empty list.
       return c.args.integer("id").and_then([&](std::int64_t id) {
         return c.args.receive_lines("lines").and_then([&](const std::vector<ReceiveLine>& lines) {
           return c.args.optional_text("reference").and_then([&](const auto& reference) {
             // No reference becomes an empty string. value_or makes a temporary string, which
             // lives until the call has returned.
             return commands::receive_order(c.store, id, lines, reference.value_or(""));
           });
         });
       });
     },
     Access::writes, Asks::nothing},
    {"save_order_pdf",
     [](const Call& c) {
       // Marked as writing and as asking the user, whereas print_order, with the same argument, is
       // marked as reading.
       return c.args.integer("id").and_then(
           [&](std::int64_t id) { return commands::save_order_pdf(c.store, c.desktop, id); });
     },
     Access::writes, Asks::user},
    {"print_order",
     [](const Call& c) {
       return c.args.integer("id").and_then(
           [&](std::int64_t id) { return commands::print_order(c.store, c.desktop, id); });
     },
     Access::reads, Asks::user},
    {"export_order_csv",
     [](const Call& c) {
       return c.args.integer("id").and_then(
           [&](std::int64_t id) { return commands::export_order_csv(c.store, c.desktop, id); });
     },
     Access::writes, Asks::user},
};

}  // namespace

// The span points at the constant array, which lives as long as the program, so callers may keep
// it and the pointers into it.
std::span<const Command> command_table() {
  return kCommands;
}

// Builds the JSON array by hand in table order; it starts
// ["list_items","list_first_items","get_item". The list follows from each entry's Access mark, so
// changing a mark changes what is listed here.
std::string reading_commands_json() {
  std::string json = "[";
  for (const Command& command : command_table()) {
    if (command.access != Access::reads) continue;
    // A size above 1 means that a name already follows the opening bracket. This puts commas only
    // between names, and a table without reading commands would give [].
    if (json.size() > 1) json += ',';
    // Command names are lower-case letters and underscores only.
    json += '"';
    json += command.name;
    json += '"';
  }
  return json + "]";
}

// Walks the table and compares names exactly, including case. The result is a null pointer for an
// unknown name, so callers must test it before use. If two entries had the same name, the first
// would win and the second could not be reached.
const Command* find_command(std::string_view name) {
  for (const Command& command : kCommands) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

}  // namespace corvantis
