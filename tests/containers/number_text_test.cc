// Numbers as the engine writes them, against a stream's default formatting.
#include "containers/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Every number in the files and messages is written as a stream writes it;
// the fast path must agree on whole numbers around 10^6, values whose
// seventh digit is a 5 (halfway or just off it), every magnitude, subnormal
// numbers and arbitrary bit patterns.
TEST(Numbers, WrittenAsAStreamWritesThem) {
  std::mt19937_64 random(20261216);
  const double infinity = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<double> values = {0.0, -0.0, 1e-5, 1e-4, 0.000099999951, 999999.5, 999999.51};
  for (const double v :
       {1234565.0, 1234575.0, 0.1234565, 1e6, 999999.0, -999999.0, 5e-324, 2.2250738585072014e-308,
        1.7976931348623157e308, infinity, -infinity, nan, -nan}) {
    values.push_back(v);
  }
  for (int i = 0; i < 100000; ++i) {
    const uint64_t bits = random();
    double pattern;
    std::memcpy(&pattern, &bits, sizeof pattern);
    const double decimal = static_cast<double>(random() % 100000000) *
                           std::pow(10.0, static_cast<int>(random() % 60) - 30);
    const double halfway = (static_cast<double>(random() % 1000000) + 0.5) *
                           std::pow(10.0, static_cast<int>(random() % 20) - 10);
    const double whole = static_cast<double>(random() % 2000001) - 1000000.0;
    const double codelength = std::log2(static_cast<double>(random() % 100000 + 1) /
                                        static_cast<double>(random() % 1000 + 1));
    for (const double v : {pattern, decimal, -decimal, halfway, std::nextafter(halfway, 0.0),
                           std::nextafter(halfway, 1e300), whole, whole / 8, codelength,
                           codelength * static_cast<double>(random() % 5000)}) {
      values.push_back(v);
    }
  }
  std::ostringstream stream;
  std::string text;
  for (const double v : values) {
    stream.str("");
    stream << v;
    text.clear();
    appendNumber(text, v);
    ASSERT_EQ(text, stream.str()) << std::hexfloat << v;
  }
}

}  // namespace
