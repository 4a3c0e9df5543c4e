#pragma once

// JSON pieces appended to a caller's text, exactly as JsonWriter writes them: for a
// record written again and again into a kept buffer, which then allocates nothing once
// it stopped growing.

#include <string>
#include <string_view>

namespace tarn::engine {

// Quoted, with quotes, backslashes and control characters escaped; bytes that are not
// valid UTF-8 become U+FFFD.
void AppendJsonString(std::string& out, std::string_view value);
// The shortest text that reads back; non-finite values as the strings "NaN",
// "Infinity" and "-Infinity", negative zero as -0.0.
void AppendJsonNumber(std::string& out, float value);
void AppendJsonNumber(std::string& out, double value);

}  // namespace tarn::engine
