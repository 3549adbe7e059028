/*
 * Tests the number texts and readers. exactNumber gives the shortest decimal text that strtod
 * reads back as the same double. readableNumber rounds a numeric field to three significant digits
 * and passes any other field through unchanged. parseDecimal and parseUnsignedDecimal read whole
 * numbers in decimal only, refusing out-of-range or non-decimal text with a UsageError that names
 * the key.
 */
#include "research/core/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "research/core/errors.h"
#include "research/core/random.h"

namespace {

TEST(NumbersTest, ShortestTextThatReadsBack) {
  const double inf = std::numeric_limits<double>::infinity();
  // Plain digits run up to 1e15. From 1e16 upward, and below 1e-4, the text takes an exponent,
  // e.g. 1e-5 becomes 1e-05. The sign of -0 is kept.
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
  // The fixed seed 7 repeats the same 100000 bit patterns on every run.
  Random random(7);
  for (int i = 0; i < 100000; ++i) {
    uint64_t bits = random.next();
    double value;
    // Reinterpreting 64 random bits as a double reaches every exponent, subnormals included, which
    // a random value within a range would not.
    std::memcpy(&value, &bits, sizeof value);
    // Infinities and NaNs are skipped, since NaN never equals itself; the table above covers their
    // texts.
    if (!std::isfinite(value)) continue;
    const std::string text = exactNumber(value);
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), value) << text;
  }
}

// Three significant digits for reading, an exponent only far from 1.
TEST(NumbersTest, ReadableNumbers) {
  // "-0.0" loses its sign, "+3" keeps its plus, and "1e3" becomes 1000. Texts that are not plain
  // numbers, such as NA, 0x10 and labels, come back as given.
  const struct {
    const char* field;
    const char* text;
  } cases[] = {
      {"1850.2854746050", "1850"},
      {"-923.1427373025", "-923"},
      {"0.73386452206", "0.734"},
      {"0.0012345", "0.00123"},
      {"0.0001", "0.0001"},
      {"0.000015", "1.5e-05"},
      {"4458.09", "4460"},
      {"999999999.9", "1000000000"},
      {"2500000000.5", "2.5e+09"},
      {"123456789.2", "123000000"},
      {"99.96", "100"},
      {"6.486338074120659e-15", "6.49e-15"},
      {"0.0", "0"},
      {"-0.0", "0"},
      {"238", "238"},
      {"-12", "-12"},
      {"+3", "+3"},
      {"NA", "NA"},
      {"inf", "inf"},
      {"-inf", "-inf"},
      {"nan", "nan"},
      {"default m=150", "default m=150"},
      {"0x10", "0x10"},
      {"", ""},
      {"1e3", "1000"},
  };
  for (const auto& c : cases) EXPECT_EQ(readableNumber(c.field), c.text) << c.field;
}

// The one reader of whole numbers: decimal only, in range, never wrapped.
TEST(NumbersTest, DecimalIntegersOnlyWithinTheirRange) {
  // "010" reads as ten, not octal. A leading plus, a leading blank and a lone minus are refused as
  // not decimal. Values outside -9..2147483647 are refused with the number as written, even one of
  // 20 digits.
  const struct {
    const char* text;
    long long value;  // or the message's end when refused
    const char* refusal;
  } cases[] = {
      {"010", 10, nullptr},
      {"-5", -5, nullptr},
      {"2147483647", 2147483647, nullptr},
      {"0x20", 0, "m: \"0x20\" is not a decimal integer"},
      {"1e3", 0, "m: \"1e3\" is not a decimal integer"},
      {"+5", 0, "m: \"+5\" is not a decimal integer"},
      {" 5", 0, "m: \" 5\" is not a decimal integer"},
      {"", 0, "m: \"\" is not a decimal integer"},
      {"-", 0, "m: \"-\" is not a decimal integer"},
      {"2147483648", 0, "m: 2147483648 is out of range: it must lie between -9 and 2147483647"},
      {"99999999999999999999", 0,
       "m: 99999999999999999999 is out of range: it must lie between -9 and 2147483647"},
      {"-10", 0, "m: -10 is out of range: it must lie between -9 and 2147483647"},
  };
  for (const auto& c : cases) {
    if (c.refusal == nullptr) {
      EXPECT_EQ(parseDecimal(c.text, "m", -9, 2147483647), c.value) << c.text;
      continue;
    }
    try {
      parseDecimal(c.text, "m", -9, 2147483647);
      ADD_FAILURE() << c.text << " was accepted";
    } catch (const UsageError& e) {
      EXPECT_STREQ(e.what(), c.refusal);
    }
  }
  // The largest 64-bit unsigned value is accepted. One more, or "-1", is refused rather than
  // wrapped.
  EXPECT_EQ(parseUnsignedDecimal("18446744073709551615", "s"), 18446744073709551615ULL);
  for (const char* text : {"-1", "18446744073709551616", "0x10"}) {
    EXPECT_THROW(parseUnsignedDecimal(text, "s"), UsageError) << text;
  }
}

}  // namespace
