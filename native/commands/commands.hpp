#pragma once

// Every command handler, for the command table and for tests that call a
// handler directly. Each capability declares its own in its folder.
#include "backups/backup_commands.hpp"
#include "commands/item_commands.hpp"
#include "commands/language_commands.hpp"
#include "count/count_commands.hpp"
#include "export/export_commands.hpp"
#include "import/import_commands.hpp"
#include "journal/journal_commands.hpp"
#include "labels/label_commands.hpp"
#include "orders/order_commands.hpp"
#include "print/print_commands.hpp"
#include "reports/report_commands.hpp"
