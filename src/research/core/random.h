// Random numbers that are the same on every machine and library: a seed
// gives one sequence, whatever the platform's generators do.
#ifndef SYLLEX_RESEARCH_CORE_RANDOM_H_
#define SYLLEX_RESEARCH_CORE_RANDOM_H_

#include <cstdint>

// splitmix64: small, fast, and the same numbers everywhere.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t next();
  // Uniform in [0, n), without modulo bias; n > 0.
  uint64_t below(uint64_t n);

 private:
  uint64_t state_;
};

#endif  // SYLLEX_RESEARCH_CORE_RANDOM_H_
