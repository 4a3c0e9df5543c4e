#pragma once

// The daily quests window's list: one row per quest of the model, running quests
// first and finished ones after them, each with its progress, checkmark and a
// background chosen by difficulty, and the model's current reward below. It refreshes
// itself when a quest completes, a reward is granted or a quest is replaced. Rows are
// made on demand and kept: a shorter list hides the rest.

#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Resources.h"
#include "engine/math/Color.h"
#include "engine/render/Sprite.h"
#include "game/quests/DailyQuest.h"

namespace tarn::engine::ui {
class RectTransform;
}

namespace tarn {

class DailyQuestModel;
class UIDailyQuestView;
class UIDailyRewardView;
namespace QuestRewards {
struct RewardSE;
}

struct SpriteDifficulityPair {
  daily_quests::Difficulty m_difficulity = daily_quests::Difficulty::Easy;
  engine::SpritePtr m_sprite;
};

// The row backgrounds by quest difficulty.
class SpriteByDifficulityPreset {
 public:
  engine::SpritePtr m_rewardedSprite;
  std::vector<SpriteDifficulityPair> m_pairs;

  int PairCount() const { return static_cast<int>(m_pairs.size()); }
  const SpriteDifficulityPair& GetPair(int index) const {
    return m_pairs.at(static_cast<std::size_t>(index));
  }
  const engine::SpritePtr& RewardedSprite() const { return m_rewardedSprite; }
  // The first pair's picture of that difficulty; none without one.
  engine::SpritePtr GetSpriteByDifficulity(daily_quests::Difficulty difficulty) const;
};

class DailyQuestsPanelManager : public engine::Component {
 public:
  static constexpr const char* NoModelMessage = "Daily Quest Model from GameContext.DailyQuestModel is null!";

  engine::Ref<engine::ui::RectTransform> m_questViewHolder;
  // The row template; its quest background colour is also the colour of finished rows.
  const engine::Template* m_questViewTemplate = nullptr;
  std::vector<engine::Ref<UIDailyQuestView>> m_questViews;
  std::shared_ptr<const SpriteByDifficulityPreset> m_taskBackgroundSpritePreset;
  engine::Ref<UIDailyRewardView> m_rewardView;
  float m_rewardImageClaimedFade = 0.75F;   // not used by the panel
  engine::AudioClipPtr m_claimRewardSound;  // not played by the panel
  engine::AudioClipPtr m_clickSound;        // not played by the panel

  int QuestViewCount() const { return static_cast<int>(m_questViews.size()); }
  const std::vector<engine::Ref<UIDailyQuestView>>& QuestViews() const { return m_questViews; }
  UIDailyQuestView* GetTaskView(int index) const;
  // The same full refresh as a reward grant (nothing in the game calls it).
  void OnDayUpdated();

  // Running quests first, finished ones last, each group in the given order.
  static void SortQuests(std::vector<std::shared_ptr<DailyQuest>>& quests);

  // Throws std::runtime_error (NoModelMessage), disabled, when there is no model.
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  void EnsureQuestViewCapacity(std::size_t count);
  void UpdateQuestViews();
  void UpdateQuestView(const DailyQuest& quest, UIDailyQuestView& view);
  void UpdateRewardView();
  void FullRefresh();
  void OnQuestReplaced(const std::shared_ptr<DailyQuest>& quest);

  DailyQuestModel* m_dailyQuestModel = nullptr;
  // The template's quest background colour, read from the first row made from it.
  engine::Color _templateColor{1.0F, 1.0F, 1.0F, 1.0F};
  engine::Subscription _replaced, _unlocked, _completed;
};

}  // namespace tarn
