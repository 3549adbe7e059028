// JSON as the library writes it: strings for any bytes, numbers at full
// precision.
#ifndef SYLLEX_RESEARCH_CORE_JSON_H_
#define SYLLEX_RESEARCH_CORE_JSON_H_

#include <string>
#include <utility>
#include <vector>

// A JSON string literal of bytes. Valid UTF-8 is kept as it is (control
// characters, '"' and '\\' escaped); every byte that is not part of valid
// UTF-8 is written as the escape \udcXX, XX its value: Python's
// "surrogateescape" convention, so that
// json.loads(text).encode("utf-8", "surrogateescape") gives the bytes back.
std::string jsonString(const std::string& text);

// A number at full precision, null for NaN.
std::string jsonNumber(double value);

// A JSON value built in code, the one way the library writes JSON. Objects
// keep their members in the order added. A container is written on one line
// ({"a": 1, "b": [1, 2]}) unless lines() asks for one member or element a
// line, indented two spaces a level:
//   {
//     "version": "0.2.0",
//     "input": {"file": "c.txt", "syllables": 12}
//   }
// nlohmann-json does not fit: it refuses strings that are not UTF-8, which
// jsonString writes with surrogate escapes.
class Json {
 public:
  static Json number(double value);  // null for NaN
  static Json integer(long long value);
  static Json unsignedInteger(unsigned long long value);  // a seed
  static Json string(const std::string& text);
  static Json boolean(bool value);
  static Json null();
  static Json object();
  static Json array();

  // A member of an object, or an element of an array; returns *this.
  Json& add(const std::string& key, Json value);
  Json& push(Json value);
  // One member or element a line.
  Json& lines();

  // The value's text; with lines(), ending in a line feed at the top level.
  std::string text() const;

 private:
  enum class Kind { kScalar, kObject, kArray };
  explicit Json(Kind kind, std::string scalar = "") : kind_(kind), scalar_(std::move(scalar)) {}
  void write(std::string* out, int depth) const;

  Kind kind_;
  std::string scalar_;                                 // a scalar's JSON text
  std::vector<std::pair<std::string, Json>> members_;  // keys empty in an array
  bool lines_ = false;
};

#endif  // SYLLEX_RESEARCH_CORE_JSON_H_
