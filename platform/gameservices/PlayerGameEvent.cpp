/*
 * Turns what a builder collected into an event, holding the event name and then each property key
 * to the length limits; the first one that fails throws, so the caller gets a complete event or
 * none.
 */
#include "platform/gameservices/PlayerGameEvent.h"

#include <string>

namespace tarn::platform {

namespace {

void CheckName(const std::string& name, const char* what) {
  if (name.empty()) throw PlayerEventRejected(std::string(what) + " is empty");
  if (name.size() > PlayerGameEvent::MaxNameLength)
    throw PlayerEventRejected(std::string(what) + " '" + name + "' is longer than " +
                              std::to_string(PlayerGameEvent::MaxNameLength) + " characters");
}

}  // namespace

PlayerGameEvent PlayerGameEvent::Builder::Checked() const {
  CheckName(event_.name_, "The event name");
  for (const Property& property : event_.properties_) CheckName(property.first, "A property key");
  return event_;
}

}  // namespace tarn::platform
