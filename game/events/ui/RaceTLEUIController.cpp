/*
 * Drives the race event's UI from countdown to result: the course bar with checkpoint marks and
 * racer icons, the countdown, and the finish panel with its ranking rows. RaceTLEUIController
 * instantiates the HUD and the finish panel once from the config's paths and swaps one for the
 * other when the result is shown. The HUD forwards progress to RaceProgressBar, which turns a 0 to
 * 1 share of the course into a position. RaceFinishPanel fills the rows and leaves points, ad and
 * buttons to FinishPanel.
 */
#include "game/events/ui/RaceTLEUIController.h"

#include <algorithm>

#include "engine/core/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/cloud/StellanAchievementsService.h"
#include "game/events/TleConfigs.h"
#include "game/events/modes/RaceTLEPlayer.h"
#include "game/events/ui/FinishPanel.h"
#include "game/events/ui/TleFade.h"
#include "game/scene/hud/RaceLeaderboardController.h"
#include "game/scene/run/Linker.h"
#include "game/scene/run/Tarn_GamePlayHandler.h"

namespace tarn {

namespace {

constexpr float kHudFade = 0.5F;  // s

// Returns null when the template cannot be loaded, so callers test the result before using it.
engine::GameObject* Create(const std::string& path, engine::Transform* parent) {
  const engine::Template* prefab = engine::Resources::LoadTemplate(path);
  return prefab != nullptr ? engine::Instantiate(*prefab, parent) : nullptr;
}

}  // namespace

// ---- the course bar ----

void PlayerRaceProgressBarElement::Initialize(const RaceTLEPlayer& racer) {
  if (engine::ui::Image* icon = _icon.Get(); icon != nullptr && racer.VisualData.icon)
    icon->SetSprite(racer.VisualData.icon);
}

// Called before each new fade: a Hide still fading would otherwise end later and deactivate a bar
// that Show has just brought back.
void RaceProgressBar::StopFadeTween() {
  if (_fadeTween.IsActive()) _fadeTween.Kill();
  _fadeTween = {};
}

void RaceProgressBar::Show() {
  StopFadeTween();
  if (engine::ui::CanvasGroup* group = _canvasGroup.Get()) group->SetAlpha(0.0F);
  gameObject()->SetActive(true);
  _fadeTween = FadeGroup(_canvasGroup.Get(), 1.0F, kHudFade);
}

void RaceProgressBar::Hide() {
  StopFadeTween();
  engine::Ref<engine::GameObject> self = gameObject();
  _fadeTween = FadeGroup(_canvasGroup.Get(), 0.0F, kHudFade, false, [self] {
    if (self) self->SetActive(false);
  });
}

void RaceProgressBar::UpdateProgress(float progress) {
  if (engine::ui::Slider* bar = _progressBar.Get()) bar->SetValue(progress);
}

// Moves an element along the bar only: x follows the position and y keeps its value. An element
// under another parent is first moved beneath the root, because x is measured in the root's width.
void RaceProgressBar::UpdateElementPosition(RaceProgressBarElement& element, float position) {
  engine::ui::RectTransform* rect = element.Root();
  engine::ui::RectTransform* root = _elementsRoot.Get();
  if (rect == nullptr || root == nullptr) return;
  if (rect->transform()->parent() != root->transform())
    rect->transform()->SetParent(root->transform(), false);
  rect->SetAnchoredPosition({GetPosition(position).x, rect->anchoredPosition().y});
}

glm::vec2 RaceProgressBar::GetPosition(float position) const {
  const engine::ui::RectTransform* root = _elementsRoot.Get();
  const float width = root != nullptr ? root->rect().width : 0.0F;
  // With a root 800 wide, 0.25 gives an x of 200 and 1.3 is clamped to 800; without a root x is 0.
  return {width * std::clamp(position, 0.0F, 1.0F), 0.0F};
}

// ---- the countdown ----

void UICountdownController::Run(int seconds, bool ignoreTimeScale, std::function<void()> onComplete) {
  if (engine::ui::RichText* text = _text.Get()) {
    text->SetText(std::to_string(seconds));
    text->gameObject()->SetActive(true);
  }
  if (engine::ui::CanvasGroup* group = _canvasGroup.Get()) {
    group->SetAlpha(0.0F);
    // Takes taps while counting, so controls beneath are not pressed; Countdown releases them at
    // the end.
    group->SetBlocksRaycasts(true);
    group->SetInteractable(true);
  }
  FadeGroup(_canvasGroup.Get(), 1.0F, FadeSeconds, ignoreTimeScale);
  gameObject()->SetActive(true);
  engine::StartCoroutine(*this, Countdown(seconds, ignoreTimeScale, std::move(onComplete)));
}

// For 3 seconds the text shows 3, 2 and 1 for a second each, and onComplete runs when the last
// second is over. Zero or a negative value skips the loop and completes at once.
engine::Task<> UICountdownController::Countdown(int seconds, bool ignoreTimeScale,
                                                std::function<void()> onComplete) {
  for (int left = seconds; left > 0; --left) {
    if (engine::ui::RichText* text = _text.Get()) text->SetText(std::to_string(left));
    if (ignoreTimeScale) {
      co_await engine::WaitForSecondsRealtime(1.0F);
    } else {
      co_await engine::WaitForSeconds(1.0F);
    }
  }
  // Runs before the fade-out, so what it starts does not wait for the countdown to vanish.
  if (onComplete) onComplete();
  if (engine::ui::RichText* text = _text.Get()) text->gameObject()->SetActive(false);
  FadeGroup(_canvasGroup.Get(), 0.0F, FadeSeconds, ignoreTimeScale);
  if (engine::ui::CanvasGroup* group = _canvasGroup.Get()) {
    group->SetBlocksRaycasts(false);
    group->SetInteractable(false);
  }
}

// ---- the HUD ----

void RaceTLEGameplayUI::InitializeCheckpoints(const std::vector<int>& positions, int count) {
  // Places marks for the intermediate checkpoints, scaled by the last position. For positions 100,
  // 250 and 500 with a count of 3, marks land at 0.2 and 0.5; the loop then stops short of 500,
  // which is the bar's end.
  if (positions.empty() || count <= 1) return;
  RaceProgressBar* bar = _progressBar.Get();
  engine::ui::RectTransform* root = bar != nullptr ? bar->ElementsRoot() : nullptr;
  if (root == nullptr) return;
  const float last =
      static_cast<float>(positions[static_cast<std::size_t>(std::min<int>(count, positions.size()) - 1)]);
  for (int i = 0; i + 1 < count && i < static_cast<int>(positions.size()); ++i) {
    engine::GameObject* go = Create(_checkpointElement, root->transform());
    RaceProgressBarElement* mark = go != nullptr ? go->GetComponent<RaceProgressBarElement>() : nullptr;
    if (mark == nullptr) continue;
    _checkpointElements.emplace_back(mark);
    go->SetActive(true);
    bar->AddElement(*mark, static_cast<float>(positions[static_cast<std::size_t>(i)]) / last);
  }
}

void RaceTLEGameplayUI::CreatePlayerElement(RaceTLEPlayer* racer, float progress) {
  // One icon per racer: the pointer is the key, so a second call for the same racer changes
  // nothing.
  if (racer == nullptr || _playerElements.contains(racer)) return;
  RaceProgressBar* bar = _progressBar.Get();
  engine::ui::RectTransform* root = bar != nullptr ? bar->ElementsRoot() : nullptr;
  if (root == nullptr) return;
  engine::GameObject* go = Create(_playerElement, root->transform());
  PlayerRaceProgressBarElement* icon =
      go != nullptr ? go->GetComponent<PlayerRaceProgressBarElement>() : nullptr;
  if (icon == nullptr) return;
  icon->Initialize(*racer);
  go->SetActive(true);
  // Stored only once the icon exists, so a failed creation can be tried again by a later call.
  _playerElements[racer] = icon;
  if (RaceProgressBarElement* element = icon->Root()) bar->AddElement(*element, progress);
}

void RaceTLEGameplayUI::ShowRaceProgress() {
  if (RaceProgressBar* bar = _progressBar.Get()) {
    bar->UpdateProgress(0.0F);
    bar->Show();
  }
}

void RaceTLEGameplayUI::HideRaceProgress() {
  if (RaceProgressBar* bar = _progressBar.Get()) bar->Hide();
}

void RaceTLEGameplayUI::UpdateRaceProgress(float progress) {
  if (RaceProgressBar* bar = _progressBar.Get()) bar->UpdateProgress(progress);
}

void RaceTLEGameplayUI::UpdatePlayerProgress(RaceTLEPlayer* racer, float progress) {
  const auto it = _playerElements.find(racer);
  RaceProgressBar* bar = _progressBar.Get();
  if (it == _playerElements.end() || bar == nullptr) return;
  if (PlayerRaceProgressBarElement* icon = it->second.Get())
    if (RaceProgressBarElement* element = icon->Root()) bar->UpdateElementPosition(*element, progress);
}

void RaceTLEGameplayUI::StartCountdown(float seconds, std::function<void()> onComplete) {
  if (UICountdownController* countdown = _uiCountdown.Get()) {
    // The fraction is dropped, so 3.9 counts from 3, and true makes it run in real time even at a
    // time scale of zero. Without a countdown object the callback runs at once, so the caller is
    // not left waiting.
    countdown->Run(static_cast<int>(seconds), true, std::move(onComplete));
  } else if (onComplete) {
    onComplete();
  }
}

void RaceTLEGameplayUI::MarkCheckpointPassed(int index) {
  // The index refers to marks, and the last checkpoint has none: three checkpoints give two marks,
  // so index 2 is ignored here.
  if (index < 0 || index >= static_cast<int>(_checkpointElements.size())) return;
  RaceProgressBarElement* mark = _checkpointElements[static_cast<std::size_t>(index)].Get();
  if (mark == nullptr) return;
  if (auto* image = mark->GetComponentInChildren<engine::ui::Image>(true))
    image->SetColor(_passedCheckpointColor);
}

void RaceTLEGameplayUI::Hide() {
  // The callback needs the root alone, so it holds a Ref to that and not to the HUD component.
  engine::Ref<engine::GameObject> root = _root;
  if (_fade.IsActive()) _fade.Kill();
  _fade = FadeGroup(_canvasGroup.Get(), 0.0F, kHudFade, false, [root] {
    if (root) root->SetActive(false);
  });
}

// ---- the result panel ----

void RacePlayerPositionElement::Show(const RaceTLEPlayer& racer, int place, bool isPlayer) {
  if (engine::GameObject* view = _playerView.Get()) view->SetActive(isPlayer);
  if (engine::GameObject* view = _nonPlayerView.Get()) view->SetActive(!isPlayer);
  if (engine::ui::RichText* text = _nameText.Get()) text->SetText(racer.Name);
  // place counts from 0, so the winner's row reads 1.
  if (engine::ui::RichText* text = _positionText.Get()) text->SetText(std::to_string(place + 1));
  gameObject()->SetActive(true);
}

void RacePlayerPositionElement::Hide() { gameObject()->SetActive(false); }

void RaceFinishPanel::Show(TLEType eventId, int score, int initialScore, int playerPosition,
                           const std::vector<engine::Ref<RaceTLEPlayer>>& allPlayers) {
  // Position 0 is first place; other finishes are not reported.
  if (playerPosition == 0)
    if (StellanAchievementsService* achievements = StellanAchievementsService::Instance())
      achievements->NotifyRaceFinished();
  // Rows follow the order of allPlayers, which must therefore be sorted by place. With 5 rows and
  // 3 racers the last two rows are hidden; racers beyond the last row are not shown.
  for (std::size_t i = 0; i < _positionElements.size(); ++i) {
    RacePlayerPositionElement* row = _positionElements[i].Get();
    if (row == nullptr) continue;
    const RaceTLEPlayer* racer = i < allPlayers.size() ? allPlayers[i].Get() : nullptr;
    if (racer == nullptr) {
      row->Hide();
      continue;
    }
    row->Show(*racer, static_cast<int>(i), static_cast<int>(i) == playerPosition);
  }
  gameObject()->SetActive(true);
  if (FinishPanel* panel = _basePanel.Get())
    panel->Show(
        eventId, score, initialScore, [this] { Continue(); }, [this] { MainMenu(); });
}

void RaceFinishPanel::Continue() {
  Linker* linker = Linker::Instance();
  Tarn_GamePlayHandler* gameplay = linker != nullptr ? linker->Tarn_GamePlayHandler.Get() : nullptr;
  // The buttons go off only when the restart is accepted; after a refusal the player can still
  // press them.
  if (gameplay != nullptr && gameplay->RestartGame())
    if (FinishPanel* panel = _basePanel.Get()) panel->DeactivateButtons();
}

void RaceFinishPanel::MainMenu() {
  // Off first, so a second press cannot ask for the menu twice.
  if (FinishPanel* panel = _basePanel.Get()) panel->DeactivateButtons();
  Linker* linker = Linker::Instance();
  if (Tarn_GamePlayHandler* gameplay = linker != nullptr ? linker->Tarn_GamePlayHandler.Get() : nullptr)
    gameplay->DefaultMainMenu();
}

void RaceFinishPanel::Hide() {
  if (FinishPanel* panel = _basePanel.Get()) panel->Hide();
}

// ---- the controller ----

void RaceTLEUIController::Awake() {
  // Initialize may run before Awake; the root it switched on must then stay on.
  if (!_isInitialized)
    if (engine::GameObject* root = _uiRoot.Get()) root->SetActive(false);
}

void RaceTLEUIController::Initialize(const RaceTLEConfig* config) {
  // A call after the first returns here, so the HUD and the panel are not created twice; a null
  // config leaves the way open for a later call.
  if (_isInitialized || config == nullptr) return;
  _isInitialized = true;
  engine::GameObject* root = _uiRoot.Get();
  if (root == nullptr) return;
  root->SetActive(true);
  if (engine::GameObject* hud = Create(config->_gameplayUIPrefabPath, root->transform()))
    _gameplayUI = hud->GetComponent<RaceTLEGameplayUI>();
  if (engine::GameObject* panel = Create(config->_finishPanelPrefabPath, root->transform())) {
    _finishPanel = panel->GetComponent<RaceFinishPanel>();
    // Hidden at once, so the panel does not show before the race has a result.
    if (RaceFinishPanel* finish = _finishPanel.Get()) finish->Hide();
  }
}

void RaceTLEUIController::ShowFinishPanel(TLEType eventId, int score, int initialScore, int playerPosition,
                                          const std::vector<engine::Ref<RaceTLEPlayer>>& allPlayers) {
  if (RaceTLEGameplayUI* hud = _gameplayUI.Get()) hud->Hide();
  if (RaceFinishPanel* panel = _finishPanel.Get())
    panel->Show(eventId, score, initialScore, playerPosition, allPlayers);
}

}  // namespace tarn
