/*
 * Shows the patrol on screen: the catch bar, the lose timer, the pointer to the racer, the police
 * display and the win or lose panel. Activate starts a loader that makes the widgets from prefabs
 * over several frames, and Initialize then subscribes to the controller's and the police spawner's
 * events. Most handlers carry no data and read the current values back from the controller, so
 * they can also be called by hand for a first refresh. The end panel hides the other widgets
 * through its own event, pays the reward and leads to the menu or a restart. Widgets may be
 * missing, so their references are checked before use.
 */
#include "game/modes/police/PoliceChaseModeUI.h"

#include <cmath>
#include <cstdio>

#include "engine/camera/Camera.h"
#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/math/Math.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/UiTweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/Text.h"
#include "game/cloud/StellanAchievementsService.h"
#include "game/core/services/AdsManagerService.h"
#include "game/core/services/ServiceContext.h"
#include "game/core/services/StellanStatsService.h"
#include "game/modes/career/MarkerController.h"
#include "game/modes/police/CatchUI.h"
#include "game/modes/police/PoliceChaseEnemy.h"
#include "game/modes/police/PoliceChaseModeController.h"
#include "game/modes/police/PoliceChasePoliceSpawner.h"
#include "game/player/PlayerData.h"
#include "game/remote/analytics/FirebaseAnalytic.h"
#include "game/scene/hud/CarUiManager.h"
#include "game/scene/hud/MainUIController.h"
#include "game/scene/run/GameController.h"
#include "game/scene/run/Linker.h"
#include "game/scene/run/Tarn_GamePlayHandler.h"
#include "game/ui/widgets/ProgressBar.h"
#include "game/vehicle/CarRoot.h"

namespace tarn {

namespace {

// Takes null, so callers can pass a widget that has not been loaded. It switches the whole game
// object, not just the component.
void Shown(engine::Component* component, bool shown) {
  if (component != nullptr) component->gameObject()->SetActive(shown);
}

void SetText(const engine::Ref<engine::ui::RichText>& text, const std::string& value) {
  if (engine::ui::RichText* t = text.Get()) t->SetText(value);
}

}  // namespace

void UIDistanceIndicator::Awake() {
  Shown(_root.Get(), false);
  SetEnabled(false);
}

void UIDistanceIndicator::Activate(engine::Transform* owner, engine::Transform* target,
                                   engine::Camera* camera) {
  _owner = owner;
  _target = target;
  _camera = camera;
  // Placed before it is shown, so the pointer does not appear where the last target was.
  UpdateValues();
  Shown(_root.Get(), true);
  SetEnabled(true);
}

void UIDistanceIndicator::Deactivate() {
  Shown(_root.Get(), false);
  SetEnabled(false);
}

// Puts the pointer over the target while it is in view, and otherwise at the border with an arrow
// turned towards it. The distance text is written first, so it stays right even when the camera or
// the pointer is missing.
void UIDistanceIndicator::UpdateValues() {
  const engine::Transform* owner = _owner.Get();
  const engine::Transform* target = _target.Get();
  if (owner == nullptr || target == nullptr) return;
  const float d = glm::length(target->position() - owner->position());
  char text[32];
  // Rounded to a whole number without a unit: 12.4 is shown as "12".
  std::snprintf(text, sizeof text, "%.0f", static_cast<double>(d));
  SetText(_distanceText, text);
  const float t = _distanceRange.GetDelta(d);
  // The same distance fraction t sets both the offset from the target and, further down, the
  // pointer's scale.
  const glm::vec3 offset = _offsetRange.Lerp(t);
  engine::ui::RectTransform* pointer = _pointer.Get();
  engine::ui::RectTransform* area = _pointerArea.Get();
  if (_camera == nullptr || pointer == nullptr || area == nullptr) return;
  const glm::vec3 s = _camera->WorldToScreenPoint(target->position() + offset);
  // The screen point is taken into the area's local space, because the rect it is clamped to is
  // given in that space.
  glm::vec3 local = area->transform()->InverseTransformPoint({s.x, s.y, s.z});
  const engine::Rect r = area->rect();
  glm::vec2 p{std::clamp(local.x, r.xMin(), r.xMax()), std::clamp(local.y, r.yMin(), r.yMax())};
  // A point behind the camera projects mirrored, so flipping it puts the pointer on the side the
  // player has to turn to.
  if (s.z < 0.0f) p = -p;
  const bool inside = engine::ui::RectTransformUtility::RectangleContainsScreenPoint(*area, {s.x, s.y});
  // The z test is needed as well, since a target behind the camera can still project to a point
  // inside the area.
  if (!inside || s.z < 0.0f) {
    const float length = glm::length(p);
    // A point almost at the centre has no usable direction. Zero is used instead of dividing by a
    // tiny length.
    const glm::vec2 n = length > 0.00001f ? p / length : glm::vec2(0.0f);
    float k = std::numeric_limits<float>::infinity();
    if (const engine::ui::RectTransform* bottom = _bottomArea.Get()) {
      const engine::Rect b = bottom->rect();
      for (int axis = 0; axis < 2; ++axis) {
        const float c = n[axis];
        const float edge = c > 0.0f ? (axis == 0 ? b.xMax() : b.yMax()) : (axis == 0 ? b.xMin() : b.yMin());
        // Finds how far to go along n before reaching the rect's edge. For a rect of ±400 by ±300
        // and n = (0.6, 0.8) the ratios are 400 / 0.6 = 667 and 300 / 0.8 = 375, so k is 375 and
        // the pointer lands at (225, 300).
        k = std::min(k, c != 0.0f ? std::abs(edge / c) : 0.0f);
      }
      // The rect is measured from its own pivot, so the area's local position is added to get the
      // pointer's place.
      const glm::vec3 base = bottom->transform()->localPosition();
      pointer->transform()->SetLocalPosition(base + glm::vec3(n * (std::isfinite(k) ? k : 0.0f), 0.0f));
    }
    // Away from the view the distance no longer sets the size, and the scale stays at the Min end.
    pointer->transform()->SetLocalScale(glm::vec3(_scaleRange.Min));
    if (engine::ui::RectTransform* arrow = _pointerArrow.Get()) {
      const engine::Transform* cam = _camera->transform();
      glm::vec3 v = target->position() - cam->position();
      glm::vec3 f = cam->forward();
      // Height is dropped from both vectors, so the arrow shows only the heading and does not
      // swing when the camera tilts.
      v.y = 0.0f;
      f.y = 0.0f;
      float g = 0.0f;
      if (glm::length(v) > 0.00001f && glm::length(f) > 0.00001f) {
        v = glm::normalize(v);
        f = glm::normalize(f);
        // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN,
        // hence the clamp.
        g = glm::degrees(std::acos(std::clamp(glm::dot(f, v), -1.0f, 1.0f)));
      }
      // acos gives no side, so the sign comes from the cross product's y. With f = (0, 0, 1) and v
      // = (1, 0, 0) that y is 1, and 90 degrees becomes -90 + 180 = 90. With v = (-1, 0, 0) it
      // becomes 90 + 180 = 270, and a target straight ahead gives 180.
      const float angle = (glm::dot(glm::cross(f, v), glm::vec3(0.0f, 1.0f, 0.0f)) >= 0.0f ? -g : g) + 180.0f;
      arrow->transform()->SetLocalEulerAngles({0.0f, 0.0f, angle});
    }
    return;
  }
  pointer->transform()->SetLocalPosition({p.x, p.y, 0.0f});
  pointer->transform()->SetLocalScale(glm::vec3(_scaleRange.Lerp(t)));
  // Undoes the turn left by the border case, since the arrow object is the same in both.
  if (engine::ui::RectTransform* arrow = _pointerArrow.Get())
    arrow->transform()->SetLocalEulerAngles({0.0f, 0.0f, 0.0f});
}

// Called for each new racer. The main camera is looked up every time, so the indicator does not
// keep one from an earlier activation.
void PoliceChaseTargetIndicatorUI::Activate(BotType bossType, engine::Transform* player,
                                            engine::Transform* target) {
  if (engine::ui::Image* icon = _targetIcon.Get(); icon != nullptr && _targetIconsData)
    icon->SetSprite(_targetIconsData->GetIcon(bossType));
  if (UIDistanceIndicator* indicator = _distanceIndicator.Get())
    indicator->Activate(player, target, engine::Camera::main());
}

void PoliceChaseTargetIndicatorUI::Deactivate() {
  if (UIDistanceIndicator* indicator = _distanceIndicator.Get()) indicator->Deactivate();
}

// Makes one hidden bar for each police car that may be active at once. Without the prefab or the
// root the list stays empty, and UpdatePoliceIndicators then has nothing to do.
void GameplayUI::Initialize(const PoliceChasePoliceSpawnerConfig& policeSpawnConfig) {
  _policeSpawnConfig = policeSpawnConfig;
  _policeCarsIndicators.clear();
  engine::ui::RectTransform* root = _policeIndicatorsRoot.Get();
  if (_policeIndicatorPrefab == nullptr || root == nullptr) return;
  for (int i = 0; i < _policeSpawnConfig.maxActiveCars; ++i) {
    engine::GameObject* bar = engine::Instantiate(*_policeIndicatorPrefab, root->transform());
    bar->SetActive(false);
    _policeCarsIndicators.emplace_back(bar->GetComponent<ProgressBar>());
  }
}

void GameplayUI::UpdateScore(int value) { SetText(scoreText, std::to_string(value)); }
void GameplayUI::UpdateTime(const std::string& value) { SetText(timeText, value); }
void GameplayUI::UpdatePoliceCounter(int value) { SetText(policeText, std::to_string(value)); }

void GameplayUI::SetPoliceCounterState(bool state) {
  if (engine::Transform* block = police.Get()) block->gameObject()->SetActive(state);
}

// Bar i belongs to slot i of the car list. Bars without a car are hidden, and cars beyond the
// number of bars get none.
void GameplayUI::UpdatePoliceIndicators(
    const std::vector<engine::Ref<PoliceChaseInterceptorController>>& cars) {
  // A lifetime of zero or less is replaced by 1 to keep the division below valid.
  const float lifetime = _policeSpawnConfig.carLifetime > 0.0f ? _policeSpawnConfig.carLifetime : 1.0f;
  for (std::size_t i = 0; i < _policeCarsIndicators.size(); ++i) {
    ProgressBar* bar = _policeCarsIndicators[i].Get();
    if (bar == nullptr) continue;
    const PoliceChaseInterceptorController* car = i < cars.size() ? cars[i].Get() : nullptr;
    bar->gameObject()->SetActive(car != nullptr);
    // Shows the share of life that is left: with a lifetime of 20 and 5 used up, the bar stands at
    // 0.75.
    if (car != nullptr) bar->UpdateValue((lifetime - car->Lifetime) / lifetime);
  }
}

void GameplayUI::ShowDescriptionText() { engine::StartCoroutine(*this, DescriptionRoutine()); }

// The fades are started but not awaited, so the waits run alongside them. The text fades in from 2
// s to 4 s, stays until 5 s and is gone at 6 s. The group is fetched again after each wait because
// it may have been destroyed meanwhile.
engine::Task<> GameplayUI::DescriptionRoutine() {
  co_await engine::WaitForSeconds(2.0f);
  if (engine::ui::CanvasGroup* group = description.Get()) engine::TweenFade(*group, 1.0f, 2.0f);
  co_await engine::WaitForSeconds(3.0f);
  if (engine::ui::CanvasGroup* group = description.Get()) engine::TweenFade(*group, 0.0f, 1.0f);
}

void GameoverPoliceChaseUI::OnEnable() {
  // Keeps the ids returned by AddListener, because OnDisable needs them for removal. OnDisable
  // matches ids to buttons by position, so both methods must name the buttons in the same order.
  const auto listen = [this](const engine::Ref<engine::ui::Button>& button,
                             void (GameoverPoliceChaseUI::*handler)()) {
    if (engine::ui::Button* b = button.Get())
      _listeners.push_back(b->onClick.AddListener([this, handler] { (this->*handler)(); }));
  };
  _listeners.clear();
  listen(mainMenu, &GameoverPoliceChaseUI::OnMainMenu);
  listen(doubleCointButton, &GameoverPoliceChaseUI::ShowReward);
  listen(restart, &GameoverPoliceChaseUI::OnRestart);
}

void GameoverPoliceChaseUI::OnDisable() {
  std::size_t i = 0;
  for (const engine::Ref<engine::ui::Button>& button : {mainMenu, doubleCointButton, restart}) {
    if (i < _listeners.size())
      if (engine::ui::Button* b = button.Get()) b->onClick.RemoveListener(_listeners[i]);
    ++i;
  }
  _listeners.clear();
}

// Raises the panel's canvas in the sorting order and has the other widgets hidden before the panel
// itself appears. The group must be interactable, or ButtonsLive reports false.
void GameoverPoliceChaseUI::Open() {
  if (auto* canvas = GetComponentInParent<engine::ui::Canvas>()) canvas->SetSortingOrder(10);
  HideAllPanels.Invoke();
  gameObject()->SetActive(true);
  if (engine::ui::CanvasGroup* group = canvasGroup.Get()) {
    group->SetInteractable(true);
    group->SetBlocksRaycasts(true);
    engine::TweenFade(*group, 1.0f, 2.0f);
  }
}

// Adds to the player's balance, so callers pass only money that has not been paid yet. Analytics
// gets the same amount.
void GameoverPoliceChaseUI::SaveReward(int amount) {
  FirebaseAnalytic::MoreMoney(AddMoneyType::InGame, amount);
  PlayerData::AddMoney(amount);
}

void GameoverPoliceChaseUI::InitWinPanel(BotType bossType, const PatrolScore& score) {
  // The flag makes the panel a one-time affair, so a repeated call cannot pay the reward or count
  // the race again.
  if (isActive) return;
  isActive = true;
  isWin = true;
  if (StellanAchievementsService* achievements = StellanAchievementsService::Instance())
    achievements->NotifyRaceFinished();
  if (StellanStatsService* stats = StellanStatsService::Instance()) stats->NotifyRaceCompleted(true);
  // Added in 64 bits, so a huge score cannot overflow, then capped to the int range. A score of
  // 250 with a bonus of 100 pays 350, and a negative score counts as 0 and pays just the bonus.
  const std::int64_t money = static_cast<std::int64_t>(std::max(0, score.playerScore)) + bonusMoney;
  yourMoney = static_cast<int>(std::min<std::int64_t>(money, std::numeric_limits<int>::max()));
  // Paid before any view is loaded, so a missing picture or prefab cannot cost the player the
  // money.
  SaveReward(yourMoney);
  Open();
  currentData = PanelSettings(bossType);
  if (engine::ui::Image* opponent = winOpponent.Get()) opponent->SetSprite(currentData.CarImage);
  // The reward is paid already: without the racer's win view the panel shows no more.
  const engine::Template* view =
      currentData.WinPath.empty() ? nullptr : engine::Resources::LoadTemplate(currentData.WinPath);
  if (view == nullptr) return;
  engine::GameObject* made = engine::Instantiate(*view, winPanelPlace.Get());
  // A caught racer is named as a won stage is, not shown as a finished level.
  if (auto* win = made != nullptr ? made->GetComponent<FinalPanelWinView>() : nullptr) win->Init(false);
  if (engine::ui::CanvasGroup* win = winCanvasGroup.Get()) {
    win->gameObject()->SetActive(true);
    engine::TweenFade(*win, 1.0f, 1.0f);
  }
  SetText(timeTextValue, CatchUI::FormatTime(score.totalTime));
  SetText(scoreInGameTextValue, std::to_string(score.playerScore));
  SetText(bonusTextValue, std::to_string(bonusMoney));
  SetText(scoreTextValue, std::to_string(yourMoney));
}

// Shares the one-time flag with the win panel, so whichever opens first stays. The score is not
// used, because a lost run pays nothing here.
void GameoverPoliceChaseUI::InitLoosePanel(BotType bossType, const PatrolScore&) {
  if (isActive) return;
  isActive = true;
  isWin = false;
  if (StellanStatsService* stats = StellanStatsService::Instance()) stats->NotifyRaceCompleted(false);
  // With no reward paid there is nothing to multiply, so the offer goes before the panel opens.
  if (engine::ui::Button* doubled = doubleCointButton.Get()) doubled->gameObject()->SetActive(false);
  Open();
  currentData = PanelSettings(bossType);
  const engine::Template* view =
      currentData.LoosePath.empty() ? nullptr : engine::Resources::LoadTemplate(currentData.LoosePath);
  if (view == nullptr) return;
  engine::GameObject* made = engine::Instantiate(*view, loosePanelPlace.Get());
  // The career's stage markers mean nothing in a patrol.
  if (auto* lose = made != nullptr ? made->GetComponent<FinalPanelLoseView>() : nullptr) lose->Hide();
  if (engine::ui::CanvasGroup* loose = looseCanvasGroup.Get()) {
    loose->gameObject()->SetActive(true);
    engine::TweenFade(*loose, 1.0f, 1.0f);
  }
}

FinalPanelSettings GameoverPoliceChaseUI::PanelSettings(BotType bossType) const {
  return finalPanelSettingsData ? finalPanelSettingsData->GetFinalPanelSettings(bossType)
                                : FinalPanelSettings{};
}

// The menu button stands in for all the buttons here. A missing canvas group does not count
// against them.
bool GameoverPoliceChaseUI::ButtonsLive() const {
  const engine::ui::Button* menu = mainMenu.Get();
  const engine::ui::CanvasGroup* group = canvasGroup.Get();
  return isActive && menu != nullptr && menu->gameObject()->activeInHierarchy() &&
         (group == nullptr || group->interactable());
}

void GameoverPoliceChaseUI::ShowReward() {
  if (AdsManagerService* ads = ServiceContext::AdsManagerService()) {
    // The ad finishes later, when the panel may be gone, so the callback holds a Ref and checks
    // it.
    engine::Ref<GameoverPoliceChaseUI> self(this);
    ads->ShowRewardedAd(
        [self] {
          if (GameoverPoliceChaseUI* panel = self.Get()) panel->OnDoubleCoin();
        },
        {});
  }
}

// Raises the reward to the multiplied total but pays only the difference, as the first part went
// out with the win panel. With 350 and a multiplier of 3 the total is 1050 and 700 is paid. When
// the total is capped, the payment shrinks with it.
void GameoverPoliceChaseUI::OnDoubleCoin() {
  const int before = yourMoney;
  const std::int64_t doubled = static_cast<std::int64_t>(before) * bonusMultiplier;
  yourMoney = static_cast<int>(std::min<std::int64_t>(doubled, std::numeric_limits<int>::max()));
  SaveReward(yourMoney - before);
  SetText(scoreTextValue, std::to_string(yourMoney));
  // The offer goes away once it has been paid out.
  if (engine::ui::Button* doubledButton = doubleCointButton.Get())
    doubledButton->gameObject()->SetActive(false);
}

void GameoverPoliceChaseUI::OnMainMenu() {
  Linker* linker = Linker::Instance();
  Tarn_GamePlayHandler* gameplay = linker != nullptr ? linker->Tarn_GamePlayHandler.Get() : nullptr;
  if (gameplay == nullptr) {
    engine::Debug::LogError("Tarn_GamePlayHandler.Instance", this);
    return;
  }
  // The linker needs no check here, because a gameplay handler can only have come from it. isWin,
  // set by the panel that was opened, decides which result is reported.
  if (GameController* game = linker->GameController.Get())
    game->SendFinishAnalytic(isWin ? FinishedType::Completed : FinishedType::Fail, 0,
                             platform::mp::DisconnectCause::None, -1);
  gameplay->MainMenu(InterstitialTriggerType::home_from_result_screen);
}

void GameoverPoliceChaseUI::OnRestart() {
  Linker* linker = Linker::Instance();
  Tarn_GamePlayHandler* gameplay = linker != nullptr ? linker->Tarn_GamePlayHandler.Get() : nullptr;
  if (gameplay == nullptr) {
    engine::Debug::LogError("Tarn_GamePlayHandler.Instance", this);
    return;
  }
  gameplay->RestartGame();
}

// Returns null without a log when the loader is disabled, the parent is null or the template
// cannot be loaded. Only a prefab that lacks the component is logged, and its instance then stays
// under the parent.
template <class T>
T* PoliceSpawnUIController::LoadPrefab(const char* path, engine::Transform* parent) {
  if (!enabled() || parent == nullptr) return nullptr;
  const engine::Template* prefab = engine::Resources::LoadTemplate(path);
  if (prefab == nullptr) return nullptr;
  T* component = engine::Instantiate(*prefab, parent)->GetComponent<T>();
  if (component == nullptr)
    engine::Debug::LogError(std::string("Component ") + typeid(T).name() + " not found in prefab " + path,
                            this);
  return component;
}

// Makes one widget per frame, so the cost is spread over five frames instead of falling on one.
// The root is a plain pointer held across the waits, so it has to live until the load is done.
engine::Task<> PoliceSpawnUIController::LoadUIAsync(engine::Transform* root,
                                                    std::function<void(PoliceChaseUIData)> onComplete) {
  if (root == nullptr) co_return;
  PoliceChaseUIData data;
  data.progressBar = LoadPrefab<ProgressBar>(_progressBarPath, root);
  co_await engine::NextFrame();
  data.gameOverUI = LoadPrefab<GameoverPoliceChaseUI>(_gameOverPanelPath, root);
  co_await engine::NextFrame();
  data.gameplayUI = LoadPrefab<GameplayUI>(_gameplayPanelPath, root);
  co_await engine::NextFrame();
  data.uiDistanceIndicator = LoadPrefab<PoliceChaseTargetIndicatorUI>(_distanceIndicatorPath, root);
  co_await engine::NextFrame();
  data.looseTimer = LoadPrefab<ProgressBar>(_looseTimerPath, root);
  // The loader may have been disabled during the waits, and then nobody is called. Any widget in
  // the data can be null.
  if (enabled() && onComplete) onComplete(data);
}

void PoliceChaseModeUI::Awake() {
  // Hides the root until there is something to show, but leaves it alone if the widgets are
  // already set up.
  if (!_isInitialized)
    if (engine::ui::RectTransform* root = _uiRoot.Get()) root->gameObject()->SetActive(false);
}

// Remembers the controller and its police spawner for Initialize, which runs only once the loader
// has finished. Without a loader or a root the mode is played with no widgets.
void PoliceChaseModeUI::Activate(PoliceChaseModeController* controller) {
  _controller = controller;
  _policeSpawner = controller != nullptr ? controller->PoliceSpawner() : nullptr;
  SetEnabled(true);
  engine::ui::RectTransform* root = _uiRoot.Get();
  if (root != nullptr) root->gameObject()->SetActive(true);
  PoliceSpawnUIController* loader = _uiSpawnController.Get();
  if (loader == nullptr || root == nullptr) return;
  engine::Ref<PoliceChaseModeUI> self(this);
  // The coroutine runs on the loader and not on this object, so the callback checks that this UI
  // still exists and is enabled.
  engine::StartCoroutine(*loader,
                         loader->LoadUIAsync(root->transform(), [self](const PoliceChaseUIData& data) {
                           if (PoliceChaseModeUI* ui = self.Get(); ui != nullptr && ui->enabled())
                             ui->Initialize(data);
                         }));
}

void PoliceChaseModeUI::Initialize(const PoliceChaseUIData& data) {
  _isInitialized = true;
  _data = data;
  PoliceChasePoliceSpawner* spawner = _policeSpawner.Get();
  // Done before the police display is refreshed below, because the bars it fills are made here.
  if (GameplayUI* gameplay = _data.gameplayUI.Get())
    gameplay->Initialize(spawner != nullptr ? spawner->CurrentConfig() : PoliceChasePoliceSpawnerConfig{});
  Shown(_data.progressBar.Get(), false);
  if (GameplayUI* gameplay = _data.gameplayUI.Get()) {
    if (GameoverPoliceChaseUI* over = _data.gameOverUI.Get())
      _subscriptions.push_back(over->HideAllPanels.Subscribe([this] { HideAllPanels(); }));
    gameplay->ShowDescriptionText();
  }
  if (PoliceChaseModeController* c = _controller.Get()) {
    // The handlers capture this and are kept in one list, which OnDestroy clears.
    _subscriptions.push_back(c->OnLoose.Subscribe([this] { ShowGameOver(); }));
    _subscriptions.push_back(c->OnWin.Subscribe([this] { ShowWinPanel(); }));
    _subscriptions.push_back(c->OnEnemySpawned.Subscribe([this] { UpdatePointer(); }));
    _subscriptions.push_back(c->OnEnemyCatched.Subscribe([this] { UpdatePointer(); }));
    _subscriptions.push_back(c->OnEnemyInsideRange.Subscribe([this] { UpdateCatchBar(); }));
    _subscriptions.push_back(c->OnEnemyOutsideRange.Subscribe([this] { UpdateCatchBar(); }));
    _subscriptions.push_back(c->OnCatchProgressChanged.Subscribe([this] { UpdateCatchBar(); }));
    _subscriptions.push_back(c->OnPlaytimeChanged.Subscribe([this] { UpdateTimer(); }));
  }
  if (spawner != nullptr) {
    _subscriptions.push_back(spawner->OnPoliceSpawned.Subscribe([this] { UpdatePoliceCounter(); }));
    _subscriptions.push_back(spawner->OnPoliceRemoved.Subscribe([this] { UpdatePoliceCounter(); }));
  }
  // Events raised while the widgets were loading went unheard, including the spawn of the first
  // racer, so each display is brought up to date once by hand.
  UpdateTimer();
  UpdateCatchBar();
  if (GameplayUI* gameplay = _data.gameplayUI.Get())
    if (const PoliceChaseModeController* c = _controller.Get())
      gameplay->UpdateScore(c->CurrentScore().catchedRacers);
  UpdatePointer();
  UpdatePoliceCounter();
  HideLooseTimer();
  // Raised last on purpose: the timed lose condition answers by showing its timer if the racer is
  // already far away, and the HideLooseTimer above would undo that if it came later.
  OnInitialized.Invoke();
}

void PoliceChaseModeUI::Update() {
  // Polled every frame, because the cars' remaining life changes without an event.
  if (_isInitialized) UpdatePoliceCounter();
}

void PoliceChaseModeUI::UpdateTimer() {
  GameplayUI* gameplay = _data.gameplayUI.Get();
  const PoliceChaseModeController* c = _controller.Get();
  if (gameplay != nullptr && c != nullptr) gameplay->UpdateTime(CatchUI::FormatTime(c->CurrentPlaytime()));
}

// Serves the range events and the progress event alike. The value is set before the bar is shown,
// so it does not open with an old one.
void PoliceChaseModeUI::UpdateCatchBar() {
  ProgressBar* bar = _data.progressBar.Get();
  const PoliceChaseModeController* c = _controller.Get();
  if (bar == nullptr || c == nullptr) return;
  bar->UpdateValue(c->CurrentCatchingProgress());
  bar->gameObject()->SetActive(c->IsTargetInRange());
}

void PoliceChaseModeUI::UpdatePointer() {
  PoliceChaseTargetIndicatorUI* pointer = _data.uiDistanceIndicator.Get();
  const PoliceChaseModeController* c = _controller.Get();
  if (pointer == nullptr || c == nullptr) return;
  PoliceChaseEnemyController* enemy = c->CurrentEnemy();
  // Serves both the spawn and the catch event: the controller clears its racer before reporting a
  // catch, so null here means the pointer has to go.
  if (enemy == nullptr) {
    pointer->Deactivate();
    return;
  }
  Linker* linker = Linker::Instance();
  CarRoot* player = linker != nullptr ? linker->localPlayer.Get() : nullptr;
  pointer->Activate(c->CurrentBossType(), player != nullptr ? player->transform() : nullptr,
                    enemy->transform());
}

void PoliceChaseModeUI::UpdatePoliceCounter() {
  GameplayUI* gameplay = _data.gameplayUI.Get();
  const PoliceChasePoliceSpawner* spawner = _policeSpawner.Get();
  if (gameplay == nullptr || spawner == nullptr) return;
  // Police cars that come by pickups are shown as bars with their remaining life. Otherwise a
  // plain count is used, visible only while the spawner is active.
  if (spawner->CurrentConfig().spawnBehaviourType == PoliceSpawnBehaviourType::ByPickups) {
    gameplay->UpdatePoliceIndicators(spawner->ActiveCars());
    gameplay->SetPoliceCounterState(false);
    return;
  }
  gameplay->SetPoliceCounterState(spawner->IsActive());
  gameplay->UpdatePoliceCounter(static_cast<int>(spawner->ActiveCars().size()));
}

// These three do nothing until the timer bar has been loaded, so the lose condition can call them
// from its first frame.
void PoliceChaseModeUI::ShowLooseTimer() { Shown(_data.looseTimer.Get(), true); }
void PoliceChaseModeUI::HideLooseTimer() { Shown(_data.looseTimer.Get(), false); }
void PoliceChaseModeUI::UpdateLooseTimer(float progress) {
  if (ProgressBar* bar = _data.looseTimer.Get()) bar->UpdateValue(progress);
}

void PoliceChaseModeUI::HideUI() {
  Shown(_data.gameplayUI.Get(), false);
  Shown(_data.progressBar.Get(), false);
  Shown(_data.looseTimer.Get(), false);
  Shown(_data.uiDistanceIndicator.Get(), false);
}

// Runs when the end panel opens. The car's own canvases belong to the main UI, so they are reached
// through the linker and left alone if any link is missing.
void PoliceChaseModeUI::HideAllPanels() {
  HideUI();
  if (Linker* linker = Linker::Instance())
    if (MainUIController* mainUi = linker->MainUIController.Get())
      if (CarUiManager* carUi = mainUi->CarUIManager()) carUi->HideAllCanvas();
}

// Does nothing if the end panel was not loaded, although the run itself has ended by then.
void PoliceChaseModeUI::ShowGameOver() {
  const PoliceChaseModeController* c = _controller.Get();
  if (GameoverPoliceChaseUI* over = _data.gameOverUI.Get(); over != nullptr && c != nullptr)
    over->InitLoosePanel(c->CurrentBossType(), c->CurrentScore());
}

// OnWin comes after EndRun, so the score passed on already holds the player's money, from which
// the reward is worked out.
void PoliceChaseModeUI::ShowWinPanel() {
  const PoliceChaseModeController* c = _controller.Get();
  if (GameoverPoliceChaseUI* over = _data.gameOverUI.Get(); over != nullptr && c != nullptr)
    over->InitWinPanel(c->CurrentBossType(), c->CurrentScore());
}

// The subscribed handlers hold a raw this, so none of them may outlive the object.
void PoliceChaseModeUI::OnDestroy() { _subscriptions.clear(); }

}  // namespace tarn
