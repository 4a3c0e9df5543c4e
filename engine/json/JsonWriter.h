#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarn::engine {

// Shortest text that reads back to the same value, in the invariant culture:
// 0.1f -> "0.1", 2.0f -> "2", 1e-7f -> "1e-07", -0.0f -> "-0". Non-finite values give
// "NaN", "Infinity" and "-Infinity".
std::string FormatFloatShortest(float value);
std::string FormatDoubleShortest(double value);

// The float a JSON number read as a double stands for. A plain cast is wrong for the
// rare doubles that fall exactly halfway between two floats: the decimal text was on
// one side, the double rounding lost which. Of the two, this picks the float whose
// shortest text reads as that double. Out-of-range values become infinities.
float NarrowToFloat(double value);

// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or code points
// above U+10FFFF): the engine's one validator, utf8::IsValid.
bool IsValidUtf8(std::string_view text);

// Parses "NaN", "Infinity" or "-Infinity" (the forms non-finite numbers take in JSON).
bool ParseNonFiniteName(std::string_view text, double& out);

// Appends JSON text. Compact output has no whitespace; pretty output indents by four
// spaces, puts one member or element per line and writes empty containers as {} and [].
// The caller keeps the structure well formed (a Key before each member value).
class JsonWriter {
 public:
  explicit JsonWriter(bool pretty = false) : pretty_(pretty) {}

  void BeginObject();
  void EndObject();
  void BeginArray();
  void EndArray();
  void Key(std::string_view name);

  void Null();
  void Bool(bool value);
  void Int(std::int64_t value);
  void UInt(std::uint64_t value);
  // Non-finite numbers have no JSON form; they are written as the strings "NaN",
  // "Infinity", "-Infinity". Negative zero is written "-0.0": JSON readers take "-0" for
  // the integer 0 and would lose the sign.
  void Float(float value);
  void Double(double value);
  // Escapes quotes, backslashes and control characters; other UTF-8 passes through.
  // Bytes that are not valid UTF-8 are written as U+FFFD so the text always parses.
  void String(std::string_view value);

  const std::string& str() const { return out_; }
  std::string Take() { return std::move(out_); }

 private:
  void BeforeValue();
  void NewLine();
  void RawNumber(const std::string& text);
  void AppendQuoted(std::string_view value);
  void End(char bracket);

  std::string out_;
  std::vector<std::size_t> stack_;  // members or elements written so far, per open container
  bool pretty_;
  bool afterKey_ = false;
};

}  // namespace tarn::engine
