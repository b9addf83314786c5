// Pairs of benchmarks timed in the same run and printed as a ratio, so that a shared, noisy
// machine still gives a figure that means something.
#pragma once

#include <string>
#include <vector>

namespace bench {

struct Comparison {
  std::string label;      // "Object layer overhead for 100000 strings"
  std::string measured;   // the benchmark's registered name
  std::string reference;  // the benchmark it is divided by
  std::string unit;       // "the direct platform calls", "std::vector", ...
};

std::vector<Comparison>& Comparisons();

// Registers a comparison at static-initialisation time:
//   static bench::Compare c{{"...", "ThroughObjectLayer", "ThroughPlatformFunctions",
//                            "the direct platform calls"}};
struct Compare {
  explicit Compare(Comparison comparison) { Comparisons().push_back(std::move(comparison)); }
};

}  // namespace bench
