/*
 * Drives the hunting duel's screens from the model's state: countdown, overlay, then banner. At
 * the duel's start `HuntingUIManager` shares the model's overlay strategy and hands it the
 * template path listed for the current hunt type; the strategy instantiates that overlay and gives
 * it what it shows. The damage overlay is ticked through the manager and its strategy, while the
 * distance overlay reads the model in its own `Update`. Finishing drops the strategy before the
 * banner appears. Scene objects are held by `Ref` and checked at each use, so a missing widget
 * leaves out its own part of the display.
 */
#include "game/modes/hunting/HuntingScreens.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/render/Animator.h"
#include "engine/tween/UiTweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/modes/career/CareerBotSettingsData.h"
#include "game/modes/career/CareerView.h"
#include "game/modes/career/MarkerController.h"
#include "game/modes/hunting/HuntingBot.h"
#include "game/modes/hunting/HuntingManager.h"
#include "game/modes/hunting/HuntingProgressModel.h"
#include "game/scene/hud/CarUiManager.h"
#include "game/scene/hud/MainUIController.h"

namespace tarn {

namespace {

void SetAll(const std::vector<engine::Ref<engine::ui::TextGraphic>>& texts, const std::string& value) {
  for (const auto& ref : texts)
    if (engine::ui::TextGraphic* text = ref.Get()) text->SetText(value);
}

void SetAlpha(const engine::Ref<engine::ui::CanvasGroup>& group, float alpha) {
  if (engine::ui::CanvasGroup* g = group.Get()) g->SetAlpha(alpha);
}

void Fade(const engine::Ref<engine::ui::CanvasGroup>& group, float alpha, float duration) {
  if (engine::ui::CanvasGroup* g = group.Get())
    engine::TweenFade(*g, alpha, duration).SetEase(engine::Ease::OutSine);
}

// A tween of the slider to `to`, started in one of `pool`'s spent tweens: the health bars
// start one every frame and each runs a few frames, so the pool soon holds all in flight.
void TweenSlider(std::vector<engine::Tweener>& pool, const engine::Ref<engine::ui::Slider>& ref, float to,
                 float duration) {
  // The raw pointer is copied into the getter and setter, which run long after this call has
  // returned.
  engine::ui::Slider* slider = ref.Get();
  if (slider == nullptr) return;
  auto spent = std::find_if(pool.begin(), pool.end(), [](const engine::Tweener& t) { return !t.IsActive(); });
  // The pool grows only while all its tweens are still running: at 60 frames a second a 0.2 s
  // tween lives about 12 frames, so the pool settles at about that size.
  if (spent == pool.end()) spent = pool.emplace(pool.end());
  engine::Tweens::ToReusing<float>(
      *spent, [slider] { return slider->value(); }, [slider](float v) { slider->SetValue(v); }, to, duration)
      .SetTarget(slider);
}

// TweenFade's tween of the group's alpha, started in `spent`'s storage when it can be.
engine::Tweener FadeReusing(engine::Tweener& spent, engine::ui::CanvasGroup& group, float alpha,
                            float duration) {
  engine::ui::CanvasGroup* g = &group;
  return engine::Tweens::ToReusing<float>(
             spent, [g] { return g->alpha(); }, [g](float a) { g->SetAlpha(a); }, alpha, duration)
      .SetTarget(g);
}

}  // namespace

// ---- standings ------------------------------------------------------------------

void PlayersHuntUIPanel::SetPlayers(std::map<std::string, Racer> players) {
  // Rows are kept between calls and only added when too few; surplus ones are hidden below. The
  // entries start in the map's id order, so the places shown are by name until the first `Tick`
  // sorts them by distance.
  playerPositions.clear();
  playerTransforms = std::move(players);
  while (playerPositionItems.size() < playerTransforms.size() && itemPrefab != nullptr) {
    engine::GameObject* row = engine::Instantiate(*itemPrefab, gridParent.Get());
    // A row without the component still adds an empty ref, so the list grows on each pass and the
    // loop ends.
    playerPositionItems.emplace_back(row->GetComponent<PlayerPositionItem>());
  }
  for (const auto& [id, racer] : playerTransforms) {
    PlayerPosition entry;
    entry.playerName = id;
    entry.isPlayer = racer.isPlayer;
    if (const engine::Transform* t = racer.transform.Get()) entry.distance = t->position().z;
    playerPositions.push_back(std::move(entry));
  }
  for (std::size_t i = 0; i < playerPositionItems.size(); ++i)
    if (PlayerPositionItem* row = playerPositionItems[i].Get())
      row->gameObject()->SetActive(i < playerPositions.size());
  Refresh();
}

// Refreshes the distances, sorts and redraws. With fewer than two racers there is no order to work
// out, so the rows stay as `SetPlayers` left them.
void PlayersHuntUIPanel::Tick() {
  if (playerPositions.size() < 2) return;
  for (PlayerPosition& entry : playerPositions) {
    // Looked up by name because sorting reorders the entries while the map stays in id order. An
    // entry whose transform is gone keeps its last distance and its place in the standings.
    const auto it = playerTransforms.find(entry.playerName);
    if (it == playerTransforms.end()) continue;
    if (const engine::Transform* t = it->second.transform.Get()) entry.distance = t->position().z;
  }
  // Furthest first, ties kept in order: an insertion sort in place, where std::stable_sort
  // would take a buffer every frame.
  for (std::size_t i = 1; i < playerPositions.size(); ++i)
    for (std::size_t j = i; j > 0 && playerPositions[j].distance > playerPositions[j - 1].distance; --j)
      std::swap(playerPositions[j], playerPositions[j - 1]);
  Refresh();
}

// Numbers the entries in their present order, so callers sort first. Each row also gets the entry
// just ahead of it, null for the leader; with two racers the second reads "2/2".
void PlayersHuntUIPanel::Refresh() {
  const std::size_t count = playerPositions.size();
  for (std::size_t i = 0; i < count; ++i) {
    PlayerPosition& entry = playerPositions[i];
    entry.position = static_cast<int>(i) + 1;
    if (i < playerPositionItems.size())
      if (PlayerPositionItem* row = playerPositionItems[i].Get())
        row->SetData(entry, i == 0 ? nullptr : &playerPositions[i - 1]);
    // By the flag, not the name: a player may share a bot's name.
    if (entry.isPlayer)
      if (engine::ui::TextGraphic* text = yourPosition.Get())
        text->SetText(std::to_string(entry.position) + "/" + std::to_string(count));
  }
}

// ---- the damage overlay ----------------------------------------------------------

std::string DamageHuntUIVariant::Percent(float fraction) {
  // `nearbyint` follows the current rounding mode, by default to the even neighbour: 0.125 gives
  // 12.5 and "12%", 0.375 gives 37.5 and "38%".
  return std::to_string(static_cast<long long>(std::nearbyint(fraction * 100.0f))) + "%";
}

std::string DamageHuntUIVariant::Clock(float seconds) {
  // Rounds down and clamps negative times to zero: 75.9 s becomes 75 and "01:15". Minutes do not
  // wrap into hours, so 6000 s reads "100:00"; the buffer has room for the widest int.
  const int whole = std::max(0, static_cast<int>(std::floor(seconds)));
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d", whole / 60, whole % 60);
  return text;
}

void DamageHuntUIVariant::Start() {
  SetAlpha(topCanvasGroup, 0.0f);
  time = 0;
  // No real second equals -1, so the first `Tick` writes the clock even at second 0.
  lastSecond = -1;
  // A reason that already holds is counted here, before subscribing. Its later release then takes
  // the counter from 1 back to 0; uncounted, it would reach -1, which also reads as lowered.
  if (CarUiManager::IsBackSideCameraOn()) MovePanel(true);
  if (MainUIController::IsShowingTopMenu()) MovePanel(true);
  if (engine::ui::TextGraphic* text = playerNickname.Get()) text->SetText("You");
  if (engine::ui::TextGraphic* text = botNickname.Get()) text->SetText("Opponent");
  for (const auto* slider : {&playerHealthSlider, &botHealthSlider})
    if (engine::ui::Slider* s = slider->Get()) s->SetValue(1.0f);
  _panelMove = MainUIController::PanelMove().Subscribe([this](bool lower) { MovePanel(lower); });
  _backSide = CarUiManager::EnableBackSide().Subscribe([this](bool lower) { MovePanel(lower); });
}

// The subscriptions call back into this object, so they must end with it.
void DamageHuntUIVariant::OnDestroy() {
  _panelMove.Reset();
  _backSide.Reset();
  _panelTween.Kill();
}

// Counts reasons instead of storing a flag, because the menu and the back camera can overlap: with
// both on the counter is 2, closing one leaves 1 and the panel low, and only 0 raises it. Each
// lowering call therefore needs exactly one matching raise.
void DamageHuntUIVariant::MovePanel(bool lower) {
  moveLocker += lower ? 1 : -1;
  engine::ui::RectTransform* rect = topPanel.Get();
  if (rect == nullptr) return;
  // The running move is stopped first, or two tweens would pull the panel towards different
  // heights.
  _panelTween.Kill();
  const float to = moveLocker != 0 ? topPanelPositions.y : topPanelPositions.x;
  _panelTween = engine::TweenAnchorPosY(*rect, to, 1.0f).SetEase(engine::Ease::OutSine);
}

void DamageHuntUIVariant::ShowAnimation() {
  for (const auto* group : {&topCanvasGroup, &playersCanvasGroup, &markerCanvasGroup})
    Fade(*group, 1.0f, 2.0f);
}

// Fades the top panel for half a second, then blanks the other groups and destroys the overlay.
// The strategy lets go of the view straight after calling this, so the overlay has to remove
// itself.
void DamageHuntUIVariant::HideAnimation() {
  engine::ui::CanvasGroup* top = topCanvasGroup.Get();
  // Holds a `Ref` rather than `this`, since the overlay may be destroyed before the fade
  // completes.
  const auto finish = [ref = engine::Ref<DamageHuntUIVariant>(this)] {
    DamageHuntUIVariant* view = ref.Get();
    if (view == nullptr) return;
    for (const auto* group : {&view->playersCanvasGroup, &view->markerCanvasGroup, &view->infoCanvasGroup})
      SetAlpha(*group, 0.0f);
    engine::Destroy(view->gameObject());
  };
  // With no top group there is no fade to wait for, so the overlay goes at once.
  if (top == nullptr) {
    finish();
    return;
  }
  engine::TweenFade(*top, 0.0f, 0.5f).OnComplete(finish);
}

void DamageHuntUIVariant::Tick(float deltaTime) {
  if (PlayersHuntUIPanel* panel = PlayerHuntUIPanel.Get()) panel->Tick();
  time += deltaTime;
  const int second = static_cast<int>(std::floor(time));
  // The text is rebuilt only when the whole second changes, not every frame.
  if (second == lastSecond) return;
  lastSecond = second;
  if (engine::ui::TextGraphic* text = _timerText.Get()) text->SetText(Clock(time));
}

// Takes fractions of full health, not points. The texts jump to the new value while the sliders
// glide there over 0.2 s.
void DamageHuntUIVariant::UpdateHealth(float player, float bot) {
  SetAll(playersHealthText, Percent(player));
  SetAll(botsHealthText, Percent(bot));
  TweenSlider(_playerHealthTweens, playerHealthSlider, player, 0.2f);
  TweenSlider(_botHealthTweens, botHealthSlider, bot, 0.2f);
}

DamageHuntUIStrategy::~DamageHuntUIStrategy() {
  // Reaches only an overlay that was never stopped; after `StopHunt` the ref is empty and the
  // closing fade runs on undisturbed.
  if (DamageHuntUIVariant* view = _view.Get()) engine::Destroy(view->gameObject());
}

void DamageHuntUIStrategy::StartHunt(const std::string& templatePath) {
  const engine::Template* source = engine::Resources::LoadTemplate(templatePath);
  DamageHuntUIVariant* view = nullptr;
  if (source != nullptr) {
    engine::GameObject* made = engine::Instantiate(*source);
    view = made->GetComponent<DamageHuntUIVariant>();
    // An instance without the expected component is of no use and would otherwise stay in the
    // scene.
    if (view == nullptr) engine::Destroy(made);
  }
  if (view == nullptr) {
    engine::Debug::LogError("[Hunting] no damage overlay at " + templatePath);
    return;
  }
  _view = view;
  HuntingBot* bot = _model->CurrentBot();
  engine::Transform* player = _model->PlayerPosition();
  if (PlayersHuntUIPanel* panel = view->PlayerHuntUIPanel.Get()) {
    std::map<std::string, PlayersHuntUIPanel::Racer> racers;
    racers[AdditionalParamsService::Nickname()] = {player, true};
    if (bot != nullptr) racers[ToString(bot->BotType)] = {bot->transform(), false};
    panel->SetPlayers(std::move(racers));
  }
  if (bot != nullptr)
    if (tarn::MarkerController* markers = view->MarkerController.Get()) {
      markers->SetTargets({{bot->BotType, engine::Ref<engine::Transform>(bot->transform())}});
      if (markers->markerData) bot->ChangeBotIcon(markers->markerData->GetIcon(bot->BotType));
    }
  // The player's maximum becomes the scale for both bars, so the model's health bars must exist
  // before this call. Without a player bar it is 0, and `Tick` then skips the health display.
  const HuntingHealthBar* bar = _model->PlayerHealthBar();
  _maxHealth = bar != nullptr ? bar->MaxHealth : 0.0f;
  view->ShowAnimation();
  // Set last: the early return above never reaches it, so a failed load does not start ticking.
  _isHunting = true;
}

void DamageHuntUIStrategy::StopHunt() {
  _isHunting = false;
  if (DamageHuntUIVariant* view = _view.Get()) view->HideAnimation();
  // Dropping the ref leaves the overlay to its own fade and keeps the destructor from cutting that
  // short.
  _view.Reset();
}

void DamageHuntUIStrategy::Tick(float deltaTime) {
  DamageHuntUIVariant* view = _view.Get();
  if (!_isHunting || view == nullptr || _model->CurrentBot() == nullptr) return;
  view->Tick(deltaTime);
  const HuntingHealthBar* player = _model->PlayerHealthBar();
  const HuntingHealthBar* bot = _model->BotHealthBar();
  if (player == nullptr || bot == nullptr || _maxHealth <= 0.0f) return;
  // With a maximum of 150, a car at 75 gives 0.5, a half-full bar and "50%".
  view->UpdateHealth(player->CurrentHealth / _maxHealth, bot->CurrentHealth / _maxHealth);
}

// ---- the distance overlay --------------------------------------------------------

float DistanceHuntUIVariant::GapToWin(float lead, float distanceToWin) {
  // For a winning distance of 100 m, a lead of 30 leaves 70, trailing by 20 leaves 120, and a lead
  // of 120 is clamped to 0.
  return std::max(0.0f, distanceToWin - lead);
}

void DistanceHuntUIVariant::Update() {
  engine::ui::TextGraphic* text = gapText.Get();
  // The model is assigned only after the overlay has been instantiated, so it can still be null
  // here.
  if (text == nullptr || model == nullptr) return;
  const HuntingBot* bot = model->CurrentBot();
  const engine::Transform* player = model->PlayerPosition();
  const HuntingBotData* data = model->CurrentHuntingBotData();
  if (bot == nullptr || player == nullptr || data == nullptr) return;
  const float gap = GapToWin(player->position().z - bot->ForwardPosition(), data->DistanceToWin);
  // Rounded up so that "0 m" appears only once the distance is reached: 0.2 m left still reads "1
  // m".
  text->SetText(std::to_string(static_cast<int>(std::ceil(gap))) + " m");
}

DistanceHuntUIStrategy::~DistanceHuntUIStrategy() { StopHunt(); }

void DistanceHuntUIStrategy::StartHunt(const std::string& templatePath) {
  const engine::Template* source = engine::Resources::LoadTemplate(templatePath);
  DistanceHuntUIVariant* view = nullptr;
  if (source != nullptr) {
    engine::GameObject* made = engine::Instantiate(*source);
    view = made->GetComponent<DistanceHuntUIVariant>();
    if (view == nullptr) engine::Destroy(made);
  }
  if (view == nullptr) {
    engine::Debug::LogError("DistanceHuntUIVariant is null");
    return;
  }
  view->model = _model;
  _view = view;
}

// Removes the overlay at once, without a fade. The destructor calls it too; a second call finds
// the ref empty and does nothing.
void DistanceHuntUIStrategy::StopHunt() {
  _isHunting = false;
  if (DistanceHuntUIVariant* view = _view.Get()) engine::Destroy(view->gameObject());
  _view.Reset();
}

// ---- the banner ------------------------------------------------------------------

void HuntingBanner::LateUpdate() {
  const engine::Animator* states = animator.Get();
  if (states == nullptr) return;
  const auto show = [](const engine::Ref<engine::GameObject>& caption, bool on) {
    // Compares with the current state first, so `SetActive` is called only on a change and not
    // every frame.
    if (engine::GameObject* go = caption.Get(); go != nullptr && go->activeSelf() != on) go->SetActive(on);
  };
  show(win, states->GetBool("Win"));
  show(lose, states->GetBool("Lose"));
}

// ---- the manager -----------------------------------------------------------------

void HuntingUIManager::Initialize(HuntingProgressModel* model, HuntingRewardsManager* rewards) {
  _huntingProgressModel = model;
  _huntingRewardsManager = rewards;
}

void HuntingUIManager::UpdatePreHuntUI(float progress, bool visible) {
  engine::ui::Slider* slider = _preHuntSlider.Get();
  if (slider == nullptr) return;
  engine::ui::CanvasGroup* group = _preHuntCanvasGroup.Get();
  if (visible) {
    slider->SetValue(progress);
    if (group != nullptr && group->alpha() < 1.0f) {
      // Started afresh every frame until shown: in the one killed a frame ago, which the
      // tweens' step has let go since.
      _preHuntFade.Kill();
      std::swap(_preHuntFade, _preHuntFadeSpare);
      FadeReusing(_preHuntFade, *group, 1.0f, FadeTime);
    }
    return;
  }
  // Already hidden, so repeated hide calls start no new fade.
  if (group == nullptr || group->alpha() <= 0.0f) return;
  _preHuntFade.Kill();
  _preHuntFade =
      engine::TweenFade(*group, 0.0f, FadeTime).OnComplete([ref = engine::Ref<engine::ui::Slider>(slider)] {
        // The bar is emptied only after the fade, so it does not visibly drop to zero while still
        // on screen.
        if (engine::ui::Slider* s = ref.Get()) s->SetValue(0.0f);
      });
}

void HuntingUIManager::OnHuntStart() {
  if (_huntingProgressModel == nullptr) return;
  // A shared copy keeps the strategy alive until `StopStrategy`, even if the model replaces its
  // own in the meantime.
  _currentUIstrategy = _huntingProgressModel->CurrentUIstrategy();
  const HuntingBotData* data = _huntingProgressModel->CurrentHuntingBotData();
  if (!_currentUIstrategy || data == nullptr) return;
  const auto found = std::find_if(_huntUIVariants.begin(), _huntUIVariants.end(),
                                  [&](const HuntData& hunt) { return hunt.HuntType == data->HuntType; });
  if (found == _huntUIVariants.end()) {
    engine::Debug::LogError("No UI variant found for hunt type " + ToString(data->HuntType));
    return;
  }
  _currentUIstrategy->StartHunt(found->PathToPrefab);
}

// Stops before releasing, as the model may hold the strategy too and the release alone would then
// not close the overlay. Safe to repeat: the second call finds no strategy.
void HuntingUIManager::StopStrategy() {
  if (_currentUIstrategy) _currentUIstrategy->StopHunt();
  _currentUIstrategy.reset();
}

void HuntingUIManager::OnFinish(bool won) {
  StopStrategy();
  Fade(_finishCanvasGroup, 1.0f, FadeTime);
  engine::Animator* animator = _animator.Get();
  // The view points at a string literal, which lives as long as the program, so the delayed call
  // may keep it.
  const std::string_view parameter = won ? "Win" : "Lose";
  if (animator != nullptr) animator->SetBool(parameter, true);
  // Otherwise the timer of an earlier banner could fade this one out too soon.
  _bannerTimer.Kill();
  _bannerTimer = engine::Tweens::DelayedCall(won ? _winDisplayDuration : _loseDisplayDuration,
                                             [self = engine::Ref<HuntingUIManager>(this), parameter] {
                                               HuntingUIManager* ui = self.Get();
                                               if (ui == nullptr) return;
                                               if (engine::Animator* a = ui->_animator.Get())
                                                 a->SetBool(parameter, false);
                                               Fade(ui->_finishCanvasGroup, 0.0f, FadeTime);
                                             });
}

// Ends the duel's screens without a banner: the countdown vanishes at once and the overlay is
// stopped.
void HuntingUIManager::ExternalFinish() {
  if (engine::ui::CanvasGroup* group = _preHuntCanvasGroup.Get(); group != nullptr && group->alpha() > 0.0f) {
    // Must come before the alpha is set, or the running fade would write its own value over it on
    // the next step.
    _preHuntFade.Kill();
    group->SetAlpha(0.0f);
    if (engine::ui::Slider* slider = _preHuntSlider.Get()) slider->SetValue(0.0f);
  }
  StopStrategy();
}

void HuntingUIManager::Tick(float deltaTime) {
  // A strategy whose overlay failed to load stays assigned but reports no hunt, so it is not
  // ticked.
  if (_currentUIstrategy && _currentUIstrategy->IsHunting()) _currentUIstrategy->Tick(deltaTime);
}

}  // namespace tarn
