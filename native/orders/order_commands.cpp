#include "orders/order_commands.hpp"

#include <algorithm>
#include <cmath>

#include "base/file_replace.hpp"
#include "base/json_writer.hpp"
#include "base/languages.hpp"
#include "base/money.hpp"
#include "base/number_range.hpp"
#include "export/csv_writer.hpp"
#include "export/export.hpp"
#include "language/translate.hpp"
#include "orders/orders.hpp"
#include "print/letterhead.hpp"
#include "print/pdf.hpp"
#include "print/report_document.hpp"
#include "store/interface_language.hpp"

namespace corvantis::commands {

namespace {

Result<orders::Order> existing_order(sql::Connection& db, std::int64_t id) {
  auto order = orders::read(db, id);
  if (!order) return fail(order.error());
  if (!*order) return fail(orders::kNoSuchOrder);
  return std::move(**order);
}

struct Paper {
  orders::Order order;
  Letterhead letterhead;
  // The interface language, whose region writes the figures as the screen does.
  std::string language;
};

Result<Paper> read_paper(Store& store, std::int64_t id) {
  return store.locked([id](sql::Connection& db) -> Result<Paper> {
    auto order = existing_order(db, id);
    if (!order) return fail(order.error());
    if (auto totalled = orders::check_totals(*order); !totalled) return fail(totalled.error());
    auto letterhead = read_letterhead(db);
    if (!letterhead) return fail(letterhead.error());
    auto language = interface_language(db);
    if (!language) return fail(language.error());
    return Paper{std::move(*order), std::move(*letterhead), std::move(*language)};
  });
}

// A line's quantity in the supplier's units: whole cases of the order pack,
// and the pieces over ("2 + 4") when it is not whole cases.
std::string cases_text(double quantity, double pack, std::string_view language) {
  const double cases = std::floor(quantity / pack);
  const double over = quantity - cases * pack;
  return over > 0 ? quantity_text(cases, language) + " + " + quantity_text(over, language)
                  : quantity_text(cases, language);
}

bool bought_in_packs(const orders::Order& order) {
  return std::any_of(order.lines.begin(), order.lines.end(), [](const orders::OrderLine& line) {
    return line.ordered > 0 && line.order_pack > 1;
  });
}

// The order on A4: to the supplier, its lines with their totals, and the
// note. Lines received without being ordered are not part of what was asked.
// When any line is bought in packs, each line says its pack and how many
// cases the quantity is.
ReportDocument order_document(const Paper& paper) {
  const orders::Order& order = paper.order;
  const std::string symbol = currency_symbol(paper.letterhead.currency);
  ReportInput input;
  const std::string& language = paper.language;
  input.title =
      fill(tr(language, "Purchase order {number}"), "number", orders::order_number(order.id));
  const std::string& when = order.sent_at.empty() ? order.created_at : order.sent_at;
  input.date = day_text(when.substr(0, 10), paper.language);
  ReportBlock lines;
  lines.heading = fill(tr(language, "To: {supplier}"), "supplier",
                       order.supplier.empty() ? tr(language, "No supplier") : order.supplier);
  const bool packs = bought_in_packs(order);
  // TRANSLATORS: the heading of a narrow column of a purchase order on
  // paper; an abbreviation where the language's word is long.
  lines.columns = {{trc(language, "paper column", "SKU"), false, 1.3},
                   {tr(language, "Item"), false, 3}};
  if (packs) {
    lines.columns.insert(lines.columns.end(),
                         {{tr(language, "Pack"), true, 0.8}, {tr(language, "Cases"), true, 1}});
  }
  lines.columns.insert(lines.columns.end(), {{tr(language, "Quantity"), true, 1},
                                             {tr(language, "Unit cost"), true, 1.1},
                                             {tr(language, "Line total"), true, 1.2}});
  for (const orders::OrderLine& line : order.lines) {
    if (line.ordered <= 0) continue;
    std::vector<std::string> row{line.sku, line.name};
    if (packs) {
      const bool pack = line.order_pack > 1;
      row.push_back(pack ? quantity_text(line.order_pack, paper.language) : "");
      row.push_back(pack ? cases_text(line.ordered, line.order_pack, paper.language) : "");
    }
    row.insert(row.end(), {quantity_text(line.ordered, paper.language),
                           unit_cost_text(line.unit_cost, symbol, paper.language),
                           money_text(line.ordered * line.unit_cost, symbol, paper.language)});
    lines.rows.push_back(std::move(row));
  }
  std::vector<std::string> total{"", tr(language, "Total")};
  if (packs) total.insert(total.end(), {"", ""});
  total.insert(total.end(), {"", "", money_text(order.total(), symbol, paper.language)});
  lines.rows.push_back(std::move(total));
  input.blocks.push_back(std::move(lines));
  if (!order.note.empty())
    input.blocks.push_back(ReportBlock{tr(language, "Note"), {}, {}, order.note});
  // Until it is sent, the paper says it is no order yet.
  if (order.status == "draft") input.watermark = tr(language, "DRAFT");
  const Letterhead& letterhead = paper.letterhead;
  std::string contact;
  for (const std::string* line : {&letterhead.email, &letterhead.phone, &letterhead.address}) {
    if (!line->empty()) contact += *line + "\n";
  }
  return ReportDocument(std::move(input), letterhead.name, letterhead.logo_png, contact, language);
}

Result<std::string> order_csv(const orders::Order& order) {
  // Pack and Cases come last, so a reader of the older columns finds them
  // where they were; Cases is empty when the quantity is not whole cases.
  std::string text = "Order,Supplier,SKU,Item,Quantity,Unit cost,Line total,Pack,Cases\r\n";
  const std::string number = orders::order_number(order.id);
  for (const orders::OrderLine& line : order.lines) {
    if (line.ordered <= 0) continue;
    std::string row;
    csv::append_text(row, number);
    row += ',';
    csv::append_text(row, order.supplier);
    row += ',';
    csv::append_text(row, line.sku);
    row += ',';
    csv::append_text(row, line.name);
    for (double figure :
         {line.ordered, line.unit_cost, stock_value(line.ordered, line.unit_cost)}) {
      row += ',';
      if (!csv::append_number(row, figure)) return fail("A figure of the order is out of range");
    }
    const double pack = line.order_pack >= 1 ? line.order_pack : 1;
    const double cases = line.ordered / pack;
    row += ',';
    if (!csv::append_number(row, pack)) return fail("A figure of the order is out of range");
    row += ',';
    const bool whole = pack == 1 || cases == std::floor(cases);
    if (whole && !csv::append_number(row, cases)) {
      return fail("A figure of the order is out of range");
    }
    text += row + "\r\n";
  }
  return text;
}

std::string done() {
  return std::string(kJsonNull);
}

}  // namespace

Result<std::string> suggest_orders(Store& store) {
  return store.locked(orders::suggest);
}

Result<std::string> save_order(Store& store, const OrderInput& order) {
  auto id = store.locked([&](sql::Connection& db) { return orders::save(db, order); });
  if (!id) return fail(id.error());
  return std::to_string(*id);
}

Result<std::string> list_orders(Store& store) {
  return store.locked(orders::list);
}

Result<std::string> get_order(Store& store, std::int64_t id) {
  auto order = store.locked([id](sql::Connection& db) { return existing_order(db, id); });
  if (!order) return fail(order.error());
  JsonWriter out;
  out.begin_object();
  out.key("id").value(order->id);
  out.key("number").value(orders::order_number(order->id));
  out.key("supplier").value(order->supplier);
  out.key("note").value(order->note);
  out.key("status").value(order->status);
  out.key("created_at").value(order->created_at);
  out.key("sent_at").value(order->sent_at);
  out.key("total").value(order->total());
  out.key("received_total").value(order->received_total());
  out.key("lines").begin_array();
  for (const orders::OrderLine& line : order->lines) {
    out.begin_object();
    out.key("id").value(line.item_id);
    out.key("name").value(line.name);
    out.key("sku").value(line.sku);
    out.key("ordered").value(line.ordered);
    out.key("received").value(line.received);
    out.key("unit_cost").value(line.unit_cost);
    out.key("gone").boolean(line.gone);
    out.key("order_pack").value(line.order_pack);
    out.key("received_value").value(line.received_value);
    out.key("received_cost");
    if (const auto cost = line.received_cost()) {
      out.value(*cost);
    } else {
      out.null();
    }
    out.key("receipts").begin_array();
    for (const orders::LineReceipt& receipt : line.receipts) {
      out.begin_object();
      out.key("movement_id").value(receipt.movement_id);
      out.key("received_at").value(receipt.received_at);
      out.key("quantity").value(receipt.quantity);
      out.key("unit_cost").value(receipt.unit_cost);
      out.key("cost_given").boolean(receipt.cost_given.has_value());
      out.end_object();
    }
    out.end_array();
    out.end_object();
  }
  out.end_array();
  out.end_object();
  return out.take();
}

Result<std::string> mark_order_sent(Store& store, std::int64_t id) {
  auto sent = store.locked([id](sql::Connection& db) { return orders::mark_sent(db, id); });
  if (!sent) return fail(sent.error());
  return done();
}

Result<std::string> cancel_order(Store& store, std::int64_t id) {
  auto cancelled = store.locked([id](sql::Connection& db) { return orders::cancel(db, id); });
  if (!cancelled) return fail(cancelled.error());
  return done();
}

Result<std::string> receive_order(Store& store, std::int64_t id,
                                  const std::vector<ReceiveLine>& lines,
                                  const std::string& reference) {
  auto booked =
      store.locked([&](sql::Connection& db) { return orders::receive(db, id, lines, reference); });
  if (!booked) return fail(booked.error());
  return std::to_string(*booked);
}

Result<std::string> save_order_pdf(Store& store, Desktop& desktop, std::int64_t id) {
  auto paper = read_paper(store, id);
  if (!paper) return fail(paper.error());
  const ReportDocument document = order_document(*paper);
  return save_pdf(store, desktop, document, orders::order_number(id) + ".pdf");
}

Result<std::string> print_order(Store& store, Desktop& desktop, std::int64_t id) {
  auto paper = read_paper(store, id);
  if (!paper) return fail(paper.error());
  const ReportDocument document = order_document(*paper);
  return print_document(desktop, document);
}

Result<std::string> export_order_csv(Store& store, Desktop& desktop, std::int64_t id) {
  // The lock is held only while the store is read, never while the user is
  // choosing a file.
  auto order = store.locked([id](sql::Connection& db) { return existing_order(db, id); });
  if (!order) return fail(order.error());
  auto text = order_csv(*order);
  if (!text) return fail(text.error());
  const std::optional<std::string> path =
      desktop.choose_save_path(kCsvFileType, orders::order_number(id) + ".csv");
  if (!path) return done();
  const auto own_files = store.own_files();
  if (auto written = replace_file(*path, *text, own_files, "the export"); !written) {
    return fail(written.error());
  }
  return json_string(*path);
}

}  // namespace corvantis::commands
