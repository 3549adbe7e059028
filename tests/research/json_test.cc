#include "research/core/json.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

TEST(JsonTest, JsonStringsParseWhateverTheBytes) {
  const std::pair<std::string, std::string> cases[] = {
      {"kI/ti", "\"kI/ti\""},
      {"\"\\\n\t\x01", "\"\\\"\\\\\\n\\t\\u0001\""},
      {"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", "\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\""},
      // Not UTF-8: a stray continuation byte, a cut sequence, an overlong
      // form, a surrogate and a value beyond U+10FFFF, byte by byte.
      {"a\x80"
       "b",
       "\"a\\udc80b\""},
      {"\xc3", "\"\\udcc3\""},
      {"\xc0\xaf", "\"\\udcc0\\udcaf\""},
      {"\xed\xa0\x80", "\"\\udced\\udca0\\udc80\""},
      {"\xf4\x90\x80\x80", "\"\\udcf4\\udc90\\udc80\\udc80\""},
  };
  for (const auto& c : cases) EXPECT_EQ(jsonString(c.first), c.second) << c.first;
}

}  // namespace
