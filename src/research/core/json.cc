#include "research/core/json.h"

#include <cmath>
#include <cstdio>

#include "research/core/numbers.h"

namespace {

// The length of the valid UTF-8 sequence at text[i], or 0 when the byte
// there starts none (overlong forms, surrogates and values beyond U+10FFFF
// are not valid).
size_t utf8Length(const std::string& text, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char c = byte(i);
  size_t length;
  unsigned min;
  unsigned value;
  if (c < 0x80) return 1;
  // Lead bytes 0xC0 and 0xC1 are left out because they can only start overlong two-byte forms, and
  // lead bytes above 0xF4 could only give values past U+10FFFF.
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2, min = 0x80, value = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3, min = 0x800, value = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4, min = 0x10000, value = c & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is invalid.
  if (i + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    value = (value << 6) | (byte(i + k) & 0x3F);
  }
  // The decoded value is checked. For example, E0 80 80 decodes to 0, below min 0x800, so it is an
  // overlong form. ED A0 80 decodes to 0xD800, a surrogate.
  if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

std::string jsonString(const std::string& text) {
  std::string out = "\"";
  char escape[8];
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const size_t length = utf8Length(text, i);
    if (length == 0) {
      std::snprintf(escape, sizeof escape, "\\udc%02x", c);
      out += escape;
      ++i;
      continue;
    }
    if (length > 1) {
      out.append(text, i, length);
    } else if (c == '"') {
      out += "\\\"";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20) {
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
    i += length;
  }
  return out + "\"";
}

// NaN has no JSON form, so it is written as null.
std::string jsonNumber(double value) { return std::isnan(value) ? "null" : exactNumber(value); }

Json Json::number(double value) { return Json(Kind::kScalar, jsonNumber(value)); }
Json Json::integer(long long value) { return Json(Kind::kScalar, std::to_string(value)); }
Json Json::unsignedInteger(unsigned long long value) {
  return Json(Kind::kScalar, std::to_string(value));
}
Json Json::string(const std::string& text) { return Json(Kind::kScalar, jsonString(text)); }
Json Json::boolean(bool value) { return Json(Kind::kScalar, value ? "true" : "false"); }
Json Json::null() { return Json(Kind::kScalar, "null"); }
Json Json::object() { return Json(Kind::kObject); }
Json Json::array() { return Json(Kind::kArray); }

Json& Json::add(const std::string& key, Json value) {
  members_.emplace_back(key, std::move(value));
  return *this;
}

// An array element is stored with an empty key, which write never prints for arrays.
Json& Json::push(Json value) { return add("", std::move(value)); }

Json& Json::lines() {
  lines_ = true;
  return *this;
}

std::string Json::text() const {
  std::string out;
  write(&out, 0);
  // Only the top-level container gets the final line feed; nested containers are written through
  // write, which never adds one.
  if (lines_ && kind_ != Kind::kScalar) out += '\n';
  return out;
}

void Json::write(std::string* out, int depth) const {
  if (kind_ == Kind::kScalar) {
    *out += scalar_;
    return;
  }
  const bool object = kind_ == Kind::kObject;
  *out += object ? '{' : '[';
  // Members sit one level deeper than their brackets: at depth 0 they are indented two spaces and
  // the closing bracket none.
  const std::string indent(2 * (depth + 1), ' ');
  for (size_t i = 0; i < members_.size(); ++i) {
    // Each container's own lines_ decides its layout, so a one-line container can sit inside a
    // multi-line one, as "input" does in the header's example.
    if (lines_) {
      *out += i == 0 ? "\n" : ",\n";
      *out += indent;
    } else if (i > 0) {
      *out += ", ";
    }
    if (object) *out += jsonString(members_[i].first) + ": ";
    members_[i].second.write(out, depth + 1);
  }
  // An empty container stays "{}" or "[]" even with lines().
  if (lines_ && !members_.empty()) *out += "\n" + std::string(2 * depth, ' ');
  *out += object ? '}' : ']';
}
