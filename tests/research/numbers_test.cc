#include "research/core/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "research/core/random.h"

namespace {

TEST(NumbersTest, ShortestTextThatReadsBack) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {91.4, "91.4"},  // not 91.400000000000006
      {2.8, "2.8"},
      {0.1 + 0.2, "0.30000000000000004"},
      {150, "150"},
      {100000, "100000"},
      {1234567, "1234567"},
      {1e15, "1000000000000000"},
      {1e16, "1e+16"},
      {123456789012345678.0, "1.2345678901234568e+17"},
      {0.0001, "0.0001"},
      {0.00012345, "0.00012345"},
      {1e-5, "1e-05"},
      {-2.5e-300, "-2.5e-300"},
      {0.0, "0"},
      {-0.0, "-0"},
      {inf, "inf"},
      {-inf, "-inf"},
      {std::nan(""), "nan"},
  };
  for (const auto& c : cases) EXPECT_EQ(exactNumber(c.value), c.text) << c.text;
}

TEST(NumbersTest, EveryDoubleReadsBackAsItself) {
  Random random(7);
  for (int i = 0; i < 100000; ++i) {
    uint64_t bits = random.next();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    if (!std::isfinite(value)) continue;
    const std::string text = exactNumber(value);
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), value) << text;
  }
}

}  // namespace
