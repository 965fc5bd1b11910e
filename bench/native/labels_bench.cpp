#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

#include "commands/invoke.hpp"
#include "seeded_store.hpp"

namespace corvantis::bench {
namespace {

// The save dialog answers a file in a temporary folder of its own.
class SavingDesktop final : public Desktop {
 public:
  explicit SavingDesktop(std::string path) : m_path(std::move(path)) {}
  std::optional<std::string> choose_save_path(const FileType&, const std::string&) override {
    return m_path;
  }
  std::optional<std::string> choose_open_path(const FileType&) override { return {}; }
  Result<void> open_url(const std::string&) override { return fail("no desktop in benchmarks"); }
  Result<PrintOutcome> print(const Document&) override { return fail("no desktop in benchmarks"); }

 private:
  std::string m_path;
};

// save_labels for state.range(0) labels of different items on the 21-label
// A4 sheet: the items read, every code encoded, the pages drawn, the PDF
// written beside its target and renamed.
void save_labels(benchmark::State& state) {
  const auto labels = static_cast<std::size_t>(state.range(0));
  auto seeded = read_store(labels);
  if (!seeded) return state.SkipWithError(seeded.error().c_str());
  const auto path = std::filesystem::temp_directory_path() / "corvantis-labels-bench.pdf";
  SavingDesktop desktop(path.string());
  nlohmann::json lines = nlohmann::json::array();
  for (std::int64_t id : (*seeded)->item_ids()) lines.push_back({{"id", id}, {"copies", 1}});
  const std::string args =
      nlohmann::json{{"labels", lines}, {"sheet", "a4-63.5x38.1"}, {"price", true}}.dump();

  for (auto _ : state) {
    const Reply reply = invoke((*seeded)->store(), desktop, "save_labels", args);
    if (!reply.ok) return state.SkipWithError(reply.text.c_str());
  }
  state.counters["pdf_bytes"] = static_cast<double>(std::filesystem::file_size(path));
  std::filesystem::remove(path);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(save_labels)->ArgName("items")->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace corvantis::bench
