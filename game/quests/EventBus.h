#pragma once

// The quest event bus: publishers of collectibles raise a BonusEvent, the quest trackers
// listen. One bus per application, reached through QuestsContext. Listeners are kept per
// event type in the order they were added. One publication calls the listeners present
// when it began, in order, skipping those removed meanwhile: a listener may remove
// itself or others and add new ones (called from the next publication) while it runs.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <typeindex>
#include <vector>

#include "game/quests/DailyQuestConfigSE.h"

namespace tarn {

// The marker every bus event type carries.
struct IEventBusEvent {};

// A collectible was picked up.
struct BonusEvent : IEventBusEvent {
  tarn::BonusType BonusType = tarn::BonusType::Pumpkin;
};

class EventBus {
 public:
  // A listener is told apart by its target object and its operation: the pair removes it.
  struct ListenerKey {
    const void* target = nullptr;
    int operation = 0;
    bool operator==(const ListenerKey&) const = default;
  };

  template <class T>
  void AddListener(ListenerKey key, std::function<void(const T&)> listener) {
    List& list = _listeners[std::type_index(typeid(T))];
    list.push_back(Entry{key, ++_nextId, [fn = std::move(listener)](const IEventBusEvent& e) {
                           fn(static_cast<const T&>(e));
                         }});
  }

  // Removes the first entry with `key`; nothing when T has no list.
  template <class T>
  void RemoveListener(ListenerKey key) {
    const auto it = _listeners.find(std::type_index(typeid(T)));
    if (it != _listeners.end()) RemoveFirst(it->second, key);
  }

  template <class T>
  void Invoke(const T& event) {
    const auto it = _listeners.find(std::type_index(typeid(T)));
    if (it != _listeners.end()) InvokeList(it->second, event);
  }

  // How many listeners T has (a list once created stays, also when empty).
  template <class T>
  std::size_t ListenerCount() const {
    const auto it = _listeners.find(std::type_index(typeid(T)));
    return it == _listeners.end() ? 0 : it->second.size();
  }

 private:
  struct Entry {
    ListenerKey key;
    std::uint64_t id;
    std::function<void(const IEventBusEvent&)> call;
  };
  using List = std::vector<Entry>;

  static void RemoveFirst(List& list, ListenerKey key);
  static void InvokeList(List& list, const IEventBusEvent& event);

  std::map<std::type_index, List> _listeners;
  std::uint64_t _nextId = 0;
};

// The application's one quest bus, created on first use.
class QuestsContext {
 public:
  QuestsContext() = delete;
  static tarn::EventBus& EventBus();
};

}  // namespace tarn
