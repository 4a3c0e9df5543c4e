#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Task.h"
#include "engine/ui/PersistentEvent.h"
#include "game/modes/police/BestScore.h"

namespace tarn::engine::ui {
class Button;
class CanvasGroup;
class Image;
class RichText;
}  // namespace tarn::engine::ui

namespace tarn {

// The stars a chase earns and their stored total: every three police cars spawned make
// a star, at most one per star image; the total under "CollectedStars" stops at the
// number needed, and reaching it unlocks the premium police car.
class ChaseStars {
 public:
  static constexpr int PoliceForStar = 3;

  static int Earned(int policeSpawned, int starImages);
  // The stored total; absent or negative reads 0.
  static int Stored();
  // The total after adding `earned` to `stored`, saturating, capped at `needed`.
  static int Collected(int stored, int earned, int needed);
  static void Store(int total);
};

// The chase's result panel: the run against the map's best, the run's money (doubled
// after a rewarded ad on request), the stars earned and, once the stars reach the
// number needed, the premium police car unlocked.
class ChaseFinalPanel : public engine::Component {
 public:
  static constexpr const char* StarsColor = "#8EFA13";
  static constexpr float FadeAlpha = 0.92f;

  engine::Ref<engine::GameObject> policecmain;
  engine::Ref<engine::ui::Image> fade;
  engine::Ref<engine::GameObject> panel;
  engine::Ref<engine::ui::RichText> totalPoliceCars, totalTime, policeCrashCars, totalMoneyPolice;
  engine::Ref<engine::ui::RichText> descriptionText;
  engine::Ref<engine::ui::RichText> BestScoreText;
  engine::Ref<engine::ui::RichText> totalPoliceCarsBestScore, totalTimeBestScore, policeCrashCarsBestScore;
  engine::Ref<engine::GameObject> StarsContent;
  std::vector<engine::Ref<engine::ui::Image>> Stars;
  engine::Ref<engine::ui::RichText> satrsText;
  engine::Ref<engine::ui::RichText> descriptionStarsText;
  engine::Ref<engine::Transform> starPosition;
  engine::Ref<engine::GameObject> lockPoliceObject;
  engine::Ref<engine::ui::Image> progress;
  engine::Ref<engine::ui::RichText> afterSatrsText;
  engine::Ref<engine::ui::CanvasGroup> afterUnlockFirst, afterUnlockSecond;
  std::string bustedTextKey = "Chase_Busted";
  std::string resultText = "Chase_Result";
  int DoubleIndex = 2;
  engine::Ref<engine::ui::CanvasGroup> _buttonsGroup;
  engine::Ref<engine::ui::Button> _mainMenuButton, _continueButton, _multiplyRewardButton;
  int score = 0;
  bool IsPoliceCarActive = false;
  int totalStarsCount = 0;
  int starsCount = 0;
  int starsInSave = 0;

  // Once per panel.
  void Show(const BestScore& currentScore, const std::optional<BestScore>& bestScore, int money,
            bool isPlayerCatched);
  void ActivateButtons();
  void DeactivateButtons();
  bool IsShown() const { return _isActive; }
  bool IsPlayerCatched() const { return _isPlayerCatched; }
  // The stars routine and the display routine have both run to their end.
  bool IsSettled() const { return _starsDone && _displayDone; }

  void MainMenu();
  void Continue();
  void MultiplyReward();

  void Start() override;
  void OnDestroy() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  engine::Task<> DisplayRoutine(BestScore current, std::optional<BestScore> best);
  engine::Task<> StarsRoutine(int policeSpawned);
  engine::Task<> FadeStarsIn();
  void SetStarsText(int stars);

  bool _isPlayerCatched = false;
  bool _isActive = false;
  bool _starsDone = false, _displayDone = false;
  int _newTotal = 0;
  std::vector<engine::ui::PersistentEvent<>::ListenerId> _listeners;
};

}  // namespace tarn
