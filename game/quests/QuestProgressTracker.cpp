/*
 * Turns bonuses from the quest bus into score. A tracker keeps plain pointers to the progress
 * records attached to it, so a record must be removed before it is destroyed. A matching bonus
 * adds 1 to the attached records, and the goal event this raises may detach records during the
 * walk. The holder owns the trackers and picks one by bonus kind.
 */
#include "game/quests/QuestProgressTracker.h"

#include <algorithm>

namespace tarn {

void QuestProgressTracker::AddProgress(QuestProgress* progress) { _progress.push_back(progress); }

void QuestProgressTracker::RemoveProgress(QuestProgress* progress) {
  const auto it = std::find(_progress.begin(), _progress.end(), progress);
  if (it != _progress.end()) _progress.erase(it);
}

// Completed records are detached inside the goal notification; walking from the end
// visits every remaining record exactly once.
void QuestProgressTracker::IncreaseProgress(int amount) {
  for (std::size_t i = _progress.size(); i-- > 0;) {
    // One notification may detach several records: if the call at index 4 of 5 removes four,
    // indexes 3 to 1 are skipped and 0 is still visited.
    if (i >= _progress.size()) continue;
    QuestProgress* progress = _progress[i];
    progress->CurrentScore(progress->CurrentScore() + amount);
  }
}

void QuestProgressTracker::UpdateProgressBasedOnCondition(
    const std::function<bool(const QuestProgress&)>& condition, int value) {
  for (std::size_t i = _progress.size(); i-- > 0;) {
    if (i >= _progress.size()) continue;
    if (condition(*_progress[i])) _progress[i]->CurrentScore(value);
  }
}

CollectChristmasMainTracker::CollectChristmasMainTracker(tarn::BonusType kind) : _bonusType(kind) {
  // The destructor must pass the same key, or the bus would keep a handler pointing to a destroyed
  // tracker.
  QuestsContext::EventBus().AddListener<BonusEvent>({this, 0},
                                                    [this](const BonusEvent& e) { HandleBonus(e); });
}

CollectChristmasMainTracker::~CollectChristmasMainTracker() {
  QuestsContext::EventBus().RemoveListener<BonusEvent>({this, 0});
}

void CollectChristmasMainTracker::HandleBonus(const BonusEvent& event) {
  if (event.BonusType != BonusType()) return;
  IncreaseProgress(1);
  OnBonusCollected(1);
}

QuestProgressTrackerHolder::QuestProgressTrackerHolder() {
  _progressTrackers.push_back(std::make_unique<CollectAnyBonusesTracker>());
  _progressTrackers.push_back(std::make_unique<PumpkinTracker>());
  _progressTrackers.push_back(std::make_unique<ChristmasTreeTracker>());
  _progressTrackers.push_back(std::make_unique<ChristmasDeerTracker>());
  _progressTrackers.push_back(std::make_unique<ChristmasSantaTracker>());
  _progressTrackers.push_back(std::make_unique<SakuraSpiritTracker>());
  _progressTrackers.push_back(std::make_unique<CollectChristmasMainTracker>());
}

// Kind None yields CollectAnyBonusesTracker, which also reports None and stands in the list; the
// empty tracker serves kinds without a match.
QuestProgressTracker& QuestProgressTrackerHolder::GetProgressTrackerOrEmpty(tarn::BonusType bonusType) {
  for (const auto& tracker : _progressTrackers)
    if (tracker->BonusType() == bonusType) return *tracker;
  return _emptyProgressTracker;
}

}  // namespace tarn
