/*
 * Shows the model's quests as a column of reusable rows, unfinished ones first, together with the
 * current reward. Awake fetches the model, OnEnable subscribes to its events and draws everything,
 * and OnDisable drops the subscriptions. A full refresh first makes enough rows, then fills or
 * hides them, then draws the reward. Row positions follow the sorted copy of the quest list, so
 * code that looks for a quest's row must sort in the same way.
 */
#include "game/quests/ui/DailyQuestsPanelManager.h"

#include <stdexcept>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "game/player/GameContext.h"
#include "game/quests/DailyQuestModel.h"
#include "game/quests/rewards/RewardsManager.h"
#include "game/quests/ui/LiveQuestModel.h"
#include "game/quests/ui/UIDailyQuestView.h"
#include "game/quests/ui/UIRewardView.h"

namespace tarn {

namespace {

constexpr engine::Color kWhite{1.0F, 1.0F, 1.0F, 1.0F};

bool IsDone(const DailyQuest& quest) { return quest.Quest().Progress().IsProgressReached(); }

}  // namespace

engine::SpritePtr SpriteByDifficulityPreset::GetSpriteByDifficulity(
    daily_quests::Difficulty difficulty) const {
  // The first matching pair wins, so a later duplicate of a difficulty has no effect.
  for (const SpriteDifficulityPair& pair : m_pairs)
    if (pair.m_difficulity == difficulty) return pair.m_sprite;
  return nullptr;
}

// Null for an index out of range; the reference kept in the row may be null too, so callers must
// check either way.
UIDailyQuestView* DailyQuestsPanelManager::GetTaskView(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= m_questViews.size()) return nullptr;
  return m_questViews[static_cast<std::size_t>(index)].Get();
}

void DailyQuestsPanelManager::Awake() {
  m_dailyQuestModel = GameContext::DailyQuestModel();
  if (m_dailyQuestModel == nullptr) {
    // Disabled before the throw, since nothing after the throw would run.
    SetEnabled(false);
    throw std::runtime_error(NoModelMessage);
  }
}

void DailyQuestsPanelManager::OnEnable() {
  DailyQuestModel* model = LiveQuestModel(m_dailyQuestModel);
  if (model == nullptr) return;
  // The handlers capture this, so the handles are kept in members and reset in OnDisable.
  _replaced = model->OnQuestReplaced.Subscribe(
      [this](int /*oldId*/, const std::shared_ptr<DailyQuest>& quest) { OnQuestReplaced(quest); });
  _unlocked = model->OnRewardUnlockedAndClaimed.Subscribe([this] { FullRefresh(); });
  // A completion changes the order and look of the rows but makes no new ones, so the capacity
  // step of FullRefresh is left out.
  _completed = model->OnAnyQuestCompleted.Subscribe([this] {
    UpdateQuestViews();
    UpdateRewardView();
  });
  // Events raised while the panel was disabled did not reach it, so everything is drawn anew.
  FullRefresh();
}

void DailyQuestsPanelManager::OnDisable() {
  _replaced.Reset();
  _unlocked.Reset();
  _completed.Reset();
}

void DailyQuestsPanelManager::OnDayUpdated() { FullRefresh(); }

void DailyQuestsPanelManager::FullRefresh() {
  const DailyQuestModel* model = LiveQuestModel(m_dailyQuestModel);
  if (model == nullptr) return;
  EnsureQuestViewCapacity(model->Quests().size());
  UpdateQuestViews();
  UpdateRewardView();
}

void DailyQuestsPanelManager::EnsureQuestViewCapacity(std::size_t count) {
  // Rows are added but never removed: going from 3 quests to 5 makes two more, and going back to 3
  // leaves five rows, of which UpdateQuestViews hides the last two.
  if (m_questViews.size() >= count) return;
  m_questViews.reserve(count);
  engine::ui::RectTransform* holder = m_questViewHolder.Get();
  // Without a template or holder the list stays shorter than asked, which is why the update loops
  // are bounded by the number of rows.
  if (m_questViewTemplate == nullptr || holder == nullptr) return;
  while (m_questViews.size() < count) {
    engine::GameObject* row = engine::Instantiate(*m_questViewTemplate, holder->transform());
    auto* view = row != nullptr ? row->GetComponent<UIDailyQuestView>() : nullptr;
    if (view == nullptr) return;
    // Read from the first row before any update recolours it; UpdateQuestView later uses this
    // colour for finished quests and for those without a picture.
    if (m_questViews.empty()) _templateColor = view->QuestBackgroundColor();
    // A new row stays hidden until UpdateQuestView has a quest for it.
    row->SetActive(false);
    m_questViews.emplace_back(view);
  }
}

void DailyQuestsPanelManager::SortQuests(std::vector<std::shared_ptr<DailyQuest>>& quests) {
  // One walk from the front: a finished quest goes to the end and the same position
  // is looked at again with one fewer left to walk, so each group keeps its order.
  std::size_t remaining = quests.size();
  // With A and C finished, A B C D becomes B C D A, then B D A C, and the walk stops after D.
  // Comparing with remaining rather than the size keeps it from reaching the moved quests and
  // circling for ever.
  for (std::size_t i = 0; i < remaining;) {
    if (quests[i] != nullptr && IsDone(*quests[i])) {
      // Holds a reference of its own, because the erase below destroys or overwrites the slot.
      std::shared_ptr<DailyQuest> done = quests[i];
      quests.erase(quests.begin() + static_cast<std::ptrdiff_t>(i));
      quests.push_back(std::move(done));
      --remaining;
    } else {
      ++i;
    }
  }
}

void DailyQuestsPanelManager::UpdateQuestViews() {
  const DailyQuestModel* model = LiveQuestModel(m_dailyQuestModel);
  if (model == nullptr) return;
  // A copy, so sorting for display leaves the model's own order unchanged.
  std::vector<std::shared_ptr<DailyQuest>> quests = model->Quests();
  SortQuests(quests);
  for (std::size_t i = 0; i < m_questViews.size(); ++i) {
    UIDailyQuestView* view = m_questViews[i].Get();
    if (view == nullptr) continue;
    if (i < quests.size() && quests[i] != nullptr) {
      UpdateQuestView(*quests[i], *view);
    } else {
      // A surplus row drops its callbacks as well as being hidden, since it may serve another
      // quest later.
      view->ClearReplaceButtonCallbacks();
      view->ClearWatchButtonCallbacks();
      view->SetActive(false);
    }
  }
}

void DailyQuestsPanelManager::UpdateQuestView(const DailyQuest& quest, UIDailyQuestView& view) {
  const bool done = IsDone(quest);
  // The replace and watch buttons do nothing in this game.
  view.ClearReplaceButtonCallbacks();
  view.ClearWatchButtonCallbacks();
  engine::SpritePtr picture;
  if (const SpriteByDifficulityPreset* preset = m_taskBackgroundSpritePreset.get())
    picture = preset->GetSpriteByDifficulity(quest.Difficulty());
  // Noted before the chain moves the picture away, because the colour choice at its end still
  // needs the answer.
  const bool pictured = picture != nullptr;
  view.SetActive(true)
      .SetProgressSliderState(!done)
      .SetProgressTextState(!done)
      .SetBackgroundImageState(!done)
      .SetCheckmarkState(done)
      .SetQuestBackgroundImage(done ? nullptr : std::move(picture))
      .SetQuestBackgroundColor(done || !pictured ? _templateColor : kWhite);
  // The casts come before the division, so 3 of 4 gives 0.75 where integer division would give 0.
  const QuestProgress& progress = quest.Quest().Progress();
  // A goal of 0 is reached from the start: a full bar rather than 0 / 0.
  const float fraction =
      progress.Goal() > 0 ? static_cast<float>(progress.CurrentScore()) / static_cast<float>(progress.Goal())
                          : 1.0F;
  view.SetProgressText(progress.CurrentScore(), progress.Goal()).SetProgressSliderValue(fraction);
}

void DailyQuestsPanelManager::UpdateRewardView() {
  UIDailyRewardView* view = m_rewardView.Get();
  const DailyQuestModel* model = LiveQuestModel(m_dailyQuestModel);
  if (view == nullptr || model == nullptr) return;
  QuestRewards::RewardSE* current = model->RewardManager().Reward();
  // No reward chosen, or one whose id has left the catalogue, hides the whole reward view.
  if (current == nullptr) {
    view->SetActive(false);
    return;
  }
  // Cleared on every refresh, so callbacks from an earlier reward do not stay on the button.
  view->ClearClaimRewardButtonCallbacks();
  view->SetActive(true);
  view->SetRewardNameText(current->GetLocalizedDescription())
      .SetRewardImage(current->GetSprite())
      .SetRewardInfoTextState(false)
      .SetRewardInfoText("")
      .SetCheckmarkState(model->IsRewardClaimed());
}

void DailyQuestsPanelManager::OnQuestReplaced(const std::shared_ptr<DailyQuest>& quest) {
  const DailyQuestModel* model = LiveQuestModel(m_dailyQuestModel);
  if (model == nullptr) return;
  std::vector<std::shared_ptr<DailyQuest>> quests = model->Quests();
  // The same sort as in UpdateQuestViews, so that index i here means the row that shows this
  // quest.
  SortQuests(quests);
  for (std::size_t i = 0; i < quests.size() && i < m_questViews.size(); ++i) {
    // Compares the pointers, not the ids, so it finds exactly the object the event delivered. A
    // quest that is not in the list, or lies beyond the last row, changes nothing.
    if (quests[i] != quest) continue;
    if (UIDailyQuestView* view = m_questViews[i].Get()) {
      view->ClearReplaceButtonCallbacks();
      UpdateQuestView(*quest, *view);
    }
    return;
  }
}

}  // namespace tarn
