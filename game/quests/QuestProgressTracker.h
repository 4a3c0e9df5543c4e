#pragma once

// Trackers turn bonuses on the quest bus into progress: each one stands for a bonus kind
// and adds 1 to every progress record attached to it when a matching bonus arrives.

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Event.h"
#include "game/quests/DailyQuestConfigSE.h"
#include "game/quests/EventBus.h"
#include "game/quests/QuestProgress.h"

namespace tarn {

class QuestProgressTracker {
 public:
  QuestProgressTracker() = default;
  QuestProgressTracker(const QuestProgressTracker&) = delete;
  QuestProgressTracker& operator=(const QuestProgressTracker&) = delete;
  virtual ~QuestProgressTracker() = default;

  virtual tarn::BonusType BonusType() const = 0;

  void AddProgress(QuestProgress* progress);
  // The first equal entry.
  void RemoveProgress(QuestProgress* progress);
  // From the last record to the first, so records detached meanwhile are safe.
  void IncreaseProgress(int amount);
  void UpdateProgressBasedOnCondition(const std::function<bool(const QuestProgress&)>& condition, int value);

  const std::vector<QuestProgress*>& Progress() const { return _progress; }

 private:
  std::vector<QuestProgress*> _progress;
};

// The tracker of kinds that have none of their own: it never advances.
class EmptyProgressTracker : public QuestProgressTracker {
 public:
  tarn::BonusType BonusType() const override { return tarn::BonusType::None; }
};

// A tracker fed by the quest bus for event type T.
template <class T>
class EventBusProgressTracker : public QuestProgressTracker {
 public:
  using Predicate = std::function<bool(const T&)>;
  static bool TrueCondition(const T&) { return true; }

  EventBusProgressTracker(tarn::BonusType kind, Predicate condition)
      : Condition(condition ? std::move(condition) : Predicate(&TrueCondition)), _bonusType(kind) {
    QuestsContext::EventBus().AddListener<T>(Key(), [this](const T& e) { SatisfyCondition(e); });
  }
  ~EventBusProgressTracker() override { QuestsContext::EventBus().RemoveListener<T>(Key()); }

  tarn::BonusType BonusType() const override { return _bonusType; }

  void SatisfyCondition(const T& event) {
    if (Condition(event)) IncreaseProgress(1);
  }
  bool IsTargetBonus(const T& event) const { return event.BonusType == BonusType(); }

  Predicate Condition;

 private:
  EventBus::ListenerKey Key() const { return {this, 0}; }
  tarn::BonusType _bonusType;
};

// Counts every bonus of any kind.
class CollectAnyBonusesTracker : public EventBusProgressTracker<BonusEvent> {
 public:
  CollectAnyBonusesTracker() : EventBusProgressTracker(tarn::BonusType::None, nullptr) {}
};

// Counts bonuses of its own kind.
class KindBonusTracker : public EventBusProgressTracker<BonusEvent> {
 public:
  explicit KindBonusTracker(tarn::BonusType kind) : EventBusProgressTracker(kind, nullptr) {
    Condition = [this](const BonusEvent& e) { return IsTargetBonus(e); };
  }
};

class PumpkinTracker : public KindBonusTracker {
 public:
  PumpkinTracker() : KindBonusTracker(tarn::BonusType::Pumpkin) {}
};
class ChristmasTreeTracker : public KindBonusTracker {
 public:
  ChristmasTreeTracker() : KindBonusTracker(tarn::BonusType::ChristmasTree) {}
};
class ChristmasDeerTracker : public KindBonusTracker {
 public:
  ChristmasDeerTracker() : KindBonusTracker(tarn::BonusType::Christmas_deer) {}
};
class ChristmasSantaTracker : public KindBonusTracker {
 public:
  ChristmasSantaTracker() : KindBonusTracker(tarn::BonusType::Christmas_santa) {}
};
class SakuraSpiritTracker : public KindBonusTracker {
 public:
  SakuraSpiritTracker() : KindBonusTracker(tarn::BonusType::Sakura_Spirit) {}
};

// The Christmas main bonus: counts its own kind, then raises OnBonusCollected(1).
class CollectChristmasMainTracker : public QuestProgressTracker {
 public:
  explicit CollectChristmasMainTracker(tarn::BonusType kind = tarn::BonusType::ChristmasMain);
  ~CollectChristmasMainTracker() override;

  tarn::BonusType BonusType() const override { return _bonusType; }
  void HandleBonus(const BonusEvent& event);

  engine::Event<int> OnBonusCollected;

 private:
  tarn::BonusType _bonusType;
};

// One tracker per bonus kind, each listening on the bus from its creation.
class QuestProgressTrackerHolder {
 public:
  QuestProgressTrackerHolder();

  // The first tracker of that kind, else the empty one.
  QuestProgressTracker& GetProgressTrackerOrEmpty(tarn::BonusType bonusType);

 private:
  EmptyProgressTracker _emptyProgressTracker;
  std::vector<std::unique_ptr<QuestProgressTracker>> _progressTrackers;
};

}  // namespace tarn
