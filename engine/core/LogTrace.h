#pragma once

#include <string>

namespace tarn::engine {

// The trace of the log line being told, for a listener of logMessageReceived to read
// while it handles the line; empty for any other line and outside a handler. The log
// keeps no stack trace: a line of Debug::LogException (its text `e.what()`) carries the
// messages of the exception's nested causes (std::throw_with_nested), outermost first,
// one a line.
const std::string& CurrentLogTrace();

}  // namespace tarn::engine
