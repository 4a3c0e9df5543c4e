#pragma once

// The career screen of the main menu: the ladder of levels as a horizontal strip that
// scrolls to the current level, one view per level following the career's events, and
// the start button, which spends the career's energy cost before the main menu starts
// the current stage's race.

#include <memory>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Task.h"
#include "engine/ui/PersistentEvent.h"
#include "game/modes/career/LevelView.h"

namespace tarn::engine::ui {
class Button;
class CanvasGroup;
class RectTransform;
class ScrollRect;
}  // namespace tarn::engine::ui

namespace tarn {

class CareerProgressModel;
class EnergyService;

class CareerMenuController : public engine::Component {
 public:
  static constexpr float FadeTime = 0.15F;             // s
  static constexpr float ScrollTargetOffset = 333.0F;  // canvas units from the viewport's left

  // The player starts a stage from the career menu.
  engine::Event<> OnRaceStart;
  // The player leaves the career menu.
  engine::Event<> OnBack;

  engine::Ref<engine::ui::CanvasGroup> careerGroup;
  engine::Ref<engine::ui::Button> backButton, startRace;
  std::vector<engine::Ref<LevelView>> levelViews;
  std::vector<engine::Ref<LevelView>> _activeLevels;
  CareerUISettingsData settingsData;
  engine::Ref<engine::ui::ScrollRect> scrollRect;
  engine::Ref<engine::ui::RectTransform> contentPanel;
  std::shared_ptr<CareerProgressModel> model;
  EnergyService* energyService = nullptr;

  const std::vector<engine::Ref<LevelView>>& botDataConfigs() const {
    return _activeLevels.empty() ? levelViews : _activeLevels;
  }

  void ShowCareerMenu();
  void HideCareerMenu();
  void ReturnBack();
  void StartRace();
  void Init(const std::shared_ptr<CareerProgressModel>& progress);
  void Init() { _activeLevels = levelViews; }
  void UpdateVisual();
  void SmoothScrollTo(int index, float duration);
  void UpStage();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  bool WantsFrameCallbacks() const override { return true; }

 private:
  void HandleStageCompleted(const CareerLevelData& level, int stage);
  void HandleLevelCompleted(int index);
  void CareerComplete();
  void CloseEveryExtraPanel();
  LevelView* ViewAt(int index) const;
  engine::Task<> ScrollRoutine(int index, float duration);

  std::vector<engine::Subscription> modelSubscriptions_;
  engine::ui::PersistentEvent<>::ListenerId startListener_ = 0, backListener_ = 0;
};

}  // namespace tarn
