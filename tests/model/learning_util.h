// What the tests of the learning cycle share: runs of ids and terminal chunks.
#ifndef SYLLEX_TESTS_MODEL_LEARNING_UTIL_H_
#define SYLLEX_TESTS_MODEL_LEARNING_UTIL_H_

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "model/system.h"
#include "test_util.h"

namespace {

// Adds the ids in reading order, oldest first, `times` times over.
inline void repeat(std::vector<int>& ids, const std::vector<int>& run, int times) {
  for (int i = 0; i < times; ++i) ids.insert(ids.end(), run.begin(), run.end());
}

inline std::vector<int> repeated(int id, int times) { return std::vector<int>(times, id); }

// Doubles as every report writes them: six significant digits.
inline std::string sixDigits(double value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

inline std::vector<int> concat(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Terminal chunks "a/", "b/", ... with ids 1, 2, ...
inline void addTerminals(System& sys, int count) {
  for (int i = 0; i < count; ++i) sys.chunks.addCanonical(std::string(1, char('a' + i)) + "/");
}

}  // namespace

#endif  // SYLLEX_TESTS_MODEL_LEARNING_UTIL_H_
