#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarn::engine {

class Object;

// One request made of a headless stub (an audio source's Play, a video player's
// Prepare, an animator's trigger): who was asked, what, and the main argument.
struct StubCall {
  std::string target;    // the scene object's name
  std::string call;      // "Play", "Prepare", "SetTrigger", ...
  std::string argument;  // clip, state or parameter name; empty when there is none
  bool operator==(const StubCall&) const = default;
};

// An ordered journal of stub requests for tests, per application. It is off unless
// a test turns it on: the stubs keep their readable state either way, and while it
// is off a request costs one look-up and no allocation, so busy scenes do not pay.
class CallJournal {
 public:
  static void SetRecording(bool on);
  static bool recording();
  static const std::vector<StubCall>& calls();
  // "target.call(argument)" per call, for compact expectations.
  static std::vector<std::string> Lines();
  static void Clear();

  // Notes a request of `source` (a component of the application).
  static void Record(const Object& source, std::string_view call, std::string_view argument = {});
  // Whether Record would keep anything: lets a caller skip building an argument.
  static bool IsRecording(const Object& source);
};

}  // namespace tarn::engine
