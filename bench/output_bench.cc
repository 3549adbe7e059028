// Times a run's outputs written all together: the same-file check and the
// commit of N outputs into one folder, per output.
//
//   cmake --build build --target output_bench && build/output_bench [N...]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "commands/output.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  std::vector<long> counts = {1000, 5000, 20000, 70000};
  if (argc > 1) {
    counts.clear();
    for (int i = 1; i < argc; ++i) counts.push_back(std::atol(argv[i]));
  }
  std::printf("outputs\tcheck_s\tcommit_s\tus_per_output\n");
  for (long n : counts) {
    const fs::path dir =
        fs::temp_directory_path() / ("syllex_output_bench_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    OutputSet outputs;
    for (long i = 0; i < n; ++i) {
      outputs.add((dir / (std::to_string(i) + ".tsv")).string(), "--keep").text() = "x\n";
    }
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    outputs.checkDistinct();
    const auto checked = Clock::now();
    outputs.commit();
    const auto done = Clock::now();
    const double check = std::chrono::duration<double>(checked - start).count();
    const double commit = std::chrono::duration<double>(done - checked).count();
    std::printf("%ld\t%.3f\t%.3f\t%.1f\n", n, check, commit, (check + commit) / n * 1e6);
    fs::remove_all(dir);
  }
  return 0;
}
