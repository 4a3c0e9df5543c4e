/*
 * Records calls made on engine objects as text while recording is on, in a journal kept with the
 * application. Record and IsRecording both go through ActiveJournal, which gives null unless a
 * recording journal is found. Turning recording off keeps the calls already taken; Clear removes
 * them and leaves the switch as it was.
 */
#include "engine/render/CallJournal.h"

#include "engine/core/Application.h"

namespace tarn::engine {

namespace {

struct CallJournalState {
  bool recording = false;
  std::vector<StubCall> calls;
};

}  // namespace

void CallJournal::SetRecording(bool on) { Statics<CallJournalState>().recording = on; }

bool CallJournal::recording() {
  const auto* s = Application::Require().FindState<CallJournalState>();
  return s != nullptr && s->recording;
}

const std::vector<StubCall>& CallJournal::calls() { return Statics<CallJournalState>().calls; }

std::vector<std::string> CallJournal::Lines() {
  std::vector<std::string> out;
  // A SetBool on an object named Banner could read Banner.SetBool(open=true).
  for (const StubCall& c : calls()) out.push_back(c.target + "." + c.call + "(" + c.argument + ")");
  return out;
}

void CallJournal::Clear() {
  if (auto* s = Application::Require().FindState<CallJournalState>()) s->calls.clear();
}

namespace {
CallJournalState* ActiveJournal(const Object& source) {
  // An object with no application of its own falls back on the current one; with neither, nothing
  // is recorded.
  Application* app = source.application() != nullptr ? source.application() : Application::Current();
  if (app == nullptr) return nullptr;
  auto* s = app->FindState<CallJournalState>();
  return s != nullptr && s->recording ? s : nullptr;
}
}  // namespace

bool CallJournal::IsRecording(const Object& source) { return ActiveJournal(source) != nullptr; }

void CallJournal::Record(const Object& source, std::string_view call, std::string_view argument) {
  CallJournalState* s = ActiveJournal(source);
  if (s == nullptr) return;
  // A component attached to a game object is recorded under that object's name, anything else
  // under its own.
  const auto* component = dynamic_cast<const Component*>(&source);
  const std::string& name = component != nullptr && component->gameObject() != nullptr
                                ? component->gameObject()->name()
                                : source.name();
  s->calls.push_back(StubCall{name, std::string(call), std::string(argument)});
}

}  // namespace tarn::engine
