#pragma once

// Player events as the games services take them: a builder collects a name and typed
// properties, and the client that is to record the event builds it.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace tarn::platform {

// A player event as the platform took it: a name and its typed properties in order.
class PlayerGameEvent {
 public:
  using Value = std::variant<std::int64_t, double, bool, std::string>;
  using Property = std::pair<std::string, Value>;
  class Builder;

  // Names and property keys the platform takes: 1 to 64 characters.
  static constexpr std::size_t MaxNameLength = 64;

  const std::string& Name() const { return name_; }
  const std::vector<Property>& Properties() const { return properties_; }

 private:
  std::string name_;
  std::vector<Property> properties_;
};

// Collects one event; the client that is to record it builds it.
class PlayerGameEvent::Builder {
 public:
  explicit Builder(std::string name) { event_.name_ = std::move(name); }
  Builder& AddProperty(std::string key, std::int64_t value) { return Add(std::move(key), value); }
  Builder& AddProperty(std::string key, double value) { return Add(std::move(key), value); }
  Builder& AddProperty(std::string key, bool value) { return Add(std::move(key), value); }
  Builder& AddProperty(std::string key, std::string value) { return Add(std::move(key), std::move(value)); }
  // Every client's own check: throws PlayerEventRejected for a name or a key that is
  // empty or longer than MaxNameLength.
  PlayerGameEvent Checked() const;

 private:
  Builder& Add(std::string key, PlayerGameEvent::Value value) {
    event_.properties_.emplace_back(std::move(key), std::move(value));
    return *this;
  }
  PlayerGameEvent event_;
};

// The platform refused to build an event.
class PlayerEventRejected : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

}  // namespace tarn::platform
