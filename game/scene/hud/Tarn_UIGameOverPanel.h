#pragma once

#include <array>

#include "engine/core/Object.h"
#include "engine/core/Task.h"

namespace tarn::engine::ui {
class Button;
class CanvasGroup;
class LocalizedLabel;
class RichText;
}  // namespace tarn::engine::ui

namespace tarn {

class Tarn_PlayerHandler;

// The road modes' game-over panel: after a crash or an exit it tallies the run, pays
// it into the player's money once, offers a rewarded ad that multiplies the payout,
// and leads back to the main menu or into a restart. Results are shown once per scene.
class Tarn_UIGameOverPanel : public engine::Component {
 public:
  static constexpr float TALLY_WAIT_LIMIT = 3.0F;  // s of real time
  static constexpr float ContentDelay = 1.0F;      // s of real time before the results show

  engine::Ref<engine::GameObject> content;
  engine::Ref<engine::ui::LocalizedLabel> _descriptionLocalizeText;
  engine::Ref<engine::ui::RichText> totalScore;
  engine::Ref<engine::ui::RichText> totalMoney;
  engine::Ref<engine::ui::RichText> bonusMoney;
  engine::Ref<engine::ui::RichText> totalDistance;
  engine::Ref<engine::ui::RichText> totalDistanceMoney;
  engine::Ref<engine::ui::RichText> totalDistanceBonusMoney;
  engine::Ref<engine::ui::RichText> totalNearMiss;
  engine::Ref<engine::ui::RichText> totalNearMissMoney;
  engine::Ref<engine::ui::RichText> totalNearMissBonusMoney;
  engine::Ref<engine::ui::RichText> totalOverspeed;
  engine::Ref<engine::ui::RichText> totalOverspeedMoney;
  engine::Ref<engine::ui::RichText> totalOverspeedBonusMoney;
  engine::Ref<engine::ui::RichText> puzzleScoreText;
  engine::Ref<engine::ui::RichText> totalPuzzleDirection;
  engine::Ref<engine::GameObject> PuzzleImage;
  engine::Ref<engine::GameObject> Reward;
  engine::Ref<engine::ui::RichText> totalRewardDirection;
  engine::Ref<engine::ui::CanvasGroup> _buttonsGroup;
  engine::Ref<engine::ui::Button> _restartButton;
  engine::Ref<engine::ui::Button> _multiplyRewardButton;
  engine::Ref<engine::ui::Button> _mainMenuButton;
  int DoubleIndex = 2;  // payout multiplier of the ad button
  engine::Ref<engine::ui::RichText> DoubleText;

  // scores: distance, near-miss, overspeed and opposite-direction money.
  void DisplayResults(Tarn_PlayerHandler* player, const std::array<int, 4>& scores);
  // True from the moment results are being shown.
  bool IsActive() const { return _isActive; }
  void GetPuzzleCount();
  // The money paid by the tally, without a finishing-place reward.
  int Score() const { return score; }

  void OnRestartButtonClick();
  void OnMainMenuButtonClick();
  void OnMultiplyRewardButtonClick();
  // The template's main-menu button calls this as a design-time listener, so a pad's
  // back finds the way out of the results.
  void BackToMainMenu() { OnMainMenuButtonClick(); }

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  engine::Task<> ShowResults(engine::Ref<Tarn_PlayerHandler> player, std::array<int, 4> scores);
  void ShowTitle();
  void SetButtonsLocked(bool locked);
  void SetAdButtonShown(bool shown);

  bool _isActive = false;
  engine::Coroutine _clickMainMenuRoutine;
  int puzzleCount = 0;
  bool isPuzzleVailable = false;
  int score = 0;
  bool _needProcent = false;
  engine::Ref<Tarn_PlayerHandler> _player;
};

}  // namespace tarn
