// corvantis_seed_store DATA_DIR ITEMS
//
// Makes the store in DATA_DIR (which must not hold one yet) and fills it as
// the core's benchmarks fill theirs.
#include <cstdlib>
#include <iostream>
#include <string>

#include "seeded_store.hpp"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: corvantis_seed_store DATA_DIR ITEMS\n";
    return 2;
  }
  const auto items = std::strtoull(argv[2], nullptr, 10);
  if (items == 0) {
    std::cerr << "corvantis_seed_store: ITEMS must be a positive number\n";
    return 2;
  }
  auto store = corvantis::open_store(argv[1]);
  if (!store) {
    std::cerr << "corvantis_seed_store: " << store.error() << "\n";
    return 1;
  }
  auto ids = corvantis::bench::fill_store(**store, items);
  if (!ids) {
    std::cerr << "corvantis_seed_store: " << ids.error() << "\n";
    return 1;
  }
  return 0;
}
