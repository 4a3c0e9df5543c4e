/*
 * Builds JSON text by appending to one string, and converts floating-point numbers to and from the
 * text forms that JSON uses. Each value first passes through BeforeValue, which adds the comma and
 * line break its position needs, and is then appended to the buffer. A stack holds one count per
 * open container; its depth gives the indentation and its top tells whether a comma is due. Begin
 * and End calls must therefore pair up. The free append functions keep no state, so they also work
 * on a caller's own string.
 */
#include "engine/json/JsonWriter.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "engine/json/JsonText.h"
#include "engine/text/Utf8.h"

namespace tarn::engine {
namespace {

// Expects a non-finite value: zero or a finite negative number would come out as "-Infinity".
const char* NonFiniteName(double value) {
  if (std::isnan(value)) return "NaN";
  return value > 0 ? "Infinity" : "-Infinity";
}

template <class F>
std::string FormatShortest(F value) {
  if (!std::isfinite(value)) return NonFiniteName(static_cast<double>(value));
  char buf[64];
  const auto result = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, result.ptr);
}

}  // namespace

std::string FormatFloatShortest(float value) { return FormatShortest(value); }
std::string FormatDoubleShortest(double value) { return FormatShortest(value); }

float NarrowToFloat(double value) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  if (std::isnan(value)) return std::numeric_limits<float>::quiet_NaN();
  const float f = static_cast<float>(value);
  // Infinities and exactly representable values need no tie-breaking.
  if (!std::isfinite(f) || static_cast<double>(f) == value) return f;
  // Steps to the neighbouring float on the far side of `value`, so the two floats bracket it.
  const float other = std::nextafter(f, value > static_cast<double>(f) ? inf : -inf);
  if (!std::isfinite(other)) return f;
  // Both floats have 24-bit significands, so their mean is exact in a double.
  const double mid = (static_cast<double>(f) + static_cast<double>(other)) / 2;
  if (mid != value) return f;
  for (const float candidate : {f, other}) {
    const std::string text = FormatFloatShortest(candidate);
    double parsed = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (r.ec == std::errc() && parsed == value) return candidate;
  }
  // Neither text reads back as the value, so the cast's choice stands: 16777217 lies midway
  // between 16777216 and 16777218, and neither prints as 16777217.
  return f;
}

bool IsValidUtf8(std::string_view text) { return utf8::IsValid(text); }

bool ParseNonFiniteName(std::string_view text, double& out) {
  if (text == "NaN") {
    out = std::numeric_limits<double>::quiet_NaN();
  } else if (text == "Infinity") {
    out = std::numeric_limits<double>::infinity();
  } else if (text == "-Infinity") {
    out = -std::numeric_limits<double>::infinity();
  } else {
    return false;
  }
  return true;
}

void JsonWriter::NewLine() {
  out_ += '\n';
  out_.append(stack_.size() * 4, ' ');
}

// After a key the separator is already written, so only the flag is cleared. A top-level value
// gets no separator at all.
void JsonWriter::BeforeValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (stack_.empty()) return;
  if (stack_.back()++ > 0) out_ += ',';
  if (pretty_) NewLine();
}

void JsonWriter::BeginObject() {
  BeforeValue();
  out_ += '{';
  stack_.push_back(0);
}

void JsonWriter::BeginArray() {
  BeforeValue();
  out_ += '[';
  stack_.push_back(0);
}

// Needs an open container. Popping comes before NewLine so that the bracket is indented like the
// line that opened it.
void JsonWriter::End(char bracket) {
  const bool any = stack_.back() > 0;
  stack_.pop_back();
  if (pretty_ && any) NewLine();
  out_ += bracket;
}

void JsonWriter::EndObject() { End('}'); }
void JsonWriter::EndArray() { End(']'); }

// Counts the member here, not in BeforeValue, so Key a, Int 1, Key b, Int 2 inside an object gives
// {"a":1,"b":2}.
void JsonWriter::Key(std::string_view name) {
  if (stack_.back()++ > 0) out_ += ',';
  if (pretty_) NewLine();
  AppendQuoted(name);
  out_ += pretty_ ? ": " : ":";
  afterKey_ = true;
}

void JsonWriter::Null() {
  BeforeValue();
  out_ += "null";
}

void JsonWriter::Bool(bool value) {
  BeforeValue();
  out_ += value ? "true" : "false";
}

void JsonWriter::RawNumber(const std::string& text) {
  BeforeValue();
  out_ += text;
}

void JsonWriter::Int(std::int64_t value) {
  // The longest 64-bit integer takes 20 characters, sign included.
  char buf[32];
  RawNumber(std::string(buf, std::to_chars(buf, buf + sizeof buf, value).ptr));
}

void JsonWriter::UInt(std::uint64_t value) {
  char buf[32];
  RawNumber(std::string(buf, std::to_chars(buf, buf + sizeof buf, value).ptr));
}

void JsonWriter::Float(float value) {
  BeforeValue();
  AppendJsonNumber(out_, value);
}

void JsonWriter::Double(double value) {
  BeforeValue();
  AppendJsonNumber(out_, value);
}

namespace {

template <class F>
void AppendNumber(std::string& out, F value) {
  if (!std::isfinite(value)) return AppendJsonString(out, NonFiniteName(static_cast<double>(value)));
  // Negative zero compares equal to 0, so only the sign bit tells it apart.
  if (value == 0 && std::signbit(value)) {
    out += "-0.0";
    return;
  }
  char buf[64];
  out.append(buf, std::to_chars(buf, buf + sizeof buf, value).ptr);
}

}  // namespace

void AppendJsonNumber(std::string& out, float value) { AppendNumber(out, value); }
void AppendJsonNumber(std::string& out, double value) { AppendNumber(out, value); }

void JsonWriter::String(std::string_view value) {
  BeforeValue();
  AppendQuoted(value);
}

void JsonWriter::AppendQuoted(std::string_view value) { AppendJsonString(out_, value); }

void AppendJsonString(std::string& out, std::string_view value) {
  static constexpr char hex[] = "0123456789abcdef";
  out += '"';
  for (std::size_t i = 0; i < value.size();) {
    // Without the unsigned cast, bytes from 0x80 up could be negative where char is signed and
    // miss the UTF-8 branch.
    const auto c = static_cast<unsigned char>(value[i]);
    if (c >= 0x80) {
      const std::size_t len = utf8::SequenceLength(value, i);
      if (len == 0) {
        out += "\xEF\xBF\xBD";
        // Skips just the one bad byte, so decoding resumes at the next: a, 0xFF, b keeps both
        // letters around one replacement character.
        ++i;
      } else {
        out.append(value.substr(i, len));
        i += len;
      }
      continue;
    }
    ++i;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += hex[c >> 4];
          out += hex[c & 0xF];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

}  // namespace tarn::engine
