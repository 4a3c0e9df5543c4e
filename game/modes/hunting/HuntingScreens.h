#pragma once

// The hunting duel's screens: the start countdown, the duel overlay of each hunt type
// and the win or loss banner. The model picks the overlay strategy with the opponent.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/json/Fields.h"
#include "engine/tween/Tween.h"
#include "game/modes/career/CareerModel.h"
#include "game/modes/hunting/HuntingBotData.h"
#include "game/modes/hunting/IHuntUIstrategy.h"

namespace tarn::engine {
class Animator;
struct Template;
namespace ui {
class CanvasGroup;
class RectTransform;
class Slider;
class TextGraphic;
}  // namespace ui
}  // namespace tarn::engine

namespace tarn {

class HuntingProgressModel;
class HuntingRewardsManager;
class MarkerController;
class PlayerPositionItem;

// The overlay template of one hunt type.
struct HuntData {
  tarn::HuntType HuntType = tarn::HuntType::Damaged;
  std::string PathToPrefab;
  TARN_FIELDS(HuntType, PathToPrefab)
};

// The two cars' standings in a damage duel, keyed by racer id.
class PlayersHuntUIPanel : public engine::Component {
 public:
  struct Racer {
    engine::Ref<engine::Transform> transform;
    bool isPlayer = false;
  };

  const engine::Template* itemPrefab = nullptr;  // one PlayerPositionItem row
  engine::Ref<engine::ui::TextGraphic> yourPosition;
  engine::Ref<engine::Transform> gridParent;
  std::vector<engine::Ref<PlayerPositionItem>> playerPositionItems;
  std::vector<PlayerPosition> playerPositions;
  std::map<std::string, Racer> playerTransforms;

  void SetPlayers(std::map<std::string, Racer> players);
  void Tick();
  bool WantsFrameCallbacks() const override { return false; }

 private:
  void Refresh();
};

// The damage duel's overlay: both health bars, the clock, the standings and the bot's marker.
class DamageHuntUIVariant : public engine::Component {
 public:
  engine::Ref<tarn::MarkerController> MarkerController;
  engine::Ref<PlayersHuntUIPanel> PlayerHuntUIPanel;
  engine::Ref<engine::ui::CanvasGroup> topCanvasGroup;
  engine::Ref<engine::ui::CanvasGroup> playersCanvasGroup;
  engine::Ref<engine::ui::CanvasGroup> markerCanvasGroup;
  engine::Ref<engine::ui::CanvasGroup> infoCanvasGroup;
  engine::Ref<engine::ui::Slider> playerHealthSlider;
  engine::Ref<engine::ui::Slider> botHealthSlider;
  std::vector<engine::Ref<engine::ui::TextGraphic>> playersHealthText;
  std::vector<engine::Ref<engine::ui::TextGraphic>> botsHealthText;
  engine::Ref<engine::ui::TextGraphic> playerNickname;
  engine::Ref<engine::ui::TextGraphic> botNickname;
  engine::Ref<engine::ui::TextGraphic> _timerText;
  engine::Ref<engine::ui::RectTransform> topPanel;  // the panel that moves under the top menu
  glm::vec2 topPanelPositions{0.0f, -200.0f};       // anchored height: x normal, y lowered
  float time = 0;                                   // s
  int lastSecond = -1;
  int moveLocker = 0;  // reasons to keep the top panel lowered

  // "{0}%" of a fraction, halves to the even neighbour.
  static std::string Percent(float fraction);
  // "mm:ss" of whole seconds.
  static std::string Clock(float seconds);

  void Start() override;
  void OnDestroy() override;

  void ShowAnimation();
  void HideAnimation();
  void Tick(float deltaTime);
  void UpdateHealth(float player, float bot);
  void MovePanel(bool lower);

 private:
  engine::Subscription _panelMove;
  engine::Subscription _backSide;
  engine::Tweener _panelTween;
  // The health bars' tweens, reused once spent (one starts every frame).
  std::vector<engine::Tweener> _playerHealthTweens;
  std::vector<engine::Tweener> _botHealthTweens;
};

// The distance duel's overlay: the gap the player still needs to pull away by.
class DistanceHuntUIVariant : public engine::Component {
 public:
  engine::Ref<engine::ui::TextGraphic> gapText;
  HuntingProgressModel* model = nullptr;  // set by the strategy; the model outlives its overlays

  // Metres of lead still missing to win, 0 once reached.
  static float GapToWin(float lead, float distanceToWin);

  void Update() override;
};

class DamageHuntUIStrategy : public IHuntUIstrategy {
 public:
  explicit DamageHuntUIStrategy(HuntingProgressModel* model) : _model(model) {}
  ~DamageHuntUIStrategy() override;
  bool IsHunting() const override { return _isHunting; }
  void StartHunt(const std::string& templatePath) override;
  void StopHunt() override;
  void Tick(float deltaTime) override;

  DamageHuntUIVariant* View() const { return _view.Get(); }

 private:
  HuntingProgressModel* _model;
  engine::Ref<DamageHuntUIVariant> _view;
  bool _isHunting = false;
  float _maxHealth = 0;
};

class DistanceHuntUIStrategy : public IHuntUIstrategy {
 public:
  explicit DistanceHuntUIStrategy(HuntingProgressModel* model) : _model(model) {}
  ~DistanceHuntUIStrategy() override;
  bool IsHunting() const override { return _isHunting; }
  void StartHunt(const std::string& templatePath) override;
  void StopHunt() override;
  void Tick(float /*deltaTime*/) override {}  // the overlay updates itself

  DistanceHuntUIVariant* View() const { return _view.Get(); }

 private:
  HuntingProgressModel* _model;
  bool _isHunting = false;
  engine::Ref<DistanceHuntUIVariant> _view;
};

// The win or loss banner's look: the animator's "Win" and "Lose" states, shown as the
// two captions while their parameter is set (no clip plays headless).
class HuntingBanner : public engine::Component {
 public:
  engine::Ref<engine::Animator> animator;
  engine::Ref<engine::GameObject> win;
  engine::Ref<engine::GameObject> lose;

  void LateUpdate() override;
};

class IHuntUIManager {
 public:
  virtual ~IHuntUIManager() = default;
  virtual void Tick(float deltaTime) = 0;
};

// Runs the countdown, the overlay and the banner of the scene's duel.
class HuntingUIManager : public engine::Component, public IHuntUIManager {
 public:
  static constexpr float FadeTime = 0.3f;  // s

  engine::Ref<engine::ui::CanvasGroup> _preHuntCanvasGroup;
  engine::Ref<engine::ui::Slider> _preHuntSlider;
  std::vector<HuntData> _huntUIVariants;
  engine::Ref<engine::ui::CanvasGroup> _finishCanvasGroup;
  engine::Ref<engine::Animator> _animator;  // "Win" and "Lose"
  float _winDisplayDuration = 4.3f;         // s
  float _loseDisplayDuration = 1.5f;        // s
  HuntingProgressModel* _huntingProgressModel = nullptr;
  engine::Ref<HuntingRewardsManager> _huntingRewardsManager;
  std::shared_ptr<IHuntUIstrategy> _currentUIstrategy;

  void Initialize(HuntingProgressModel* model, HuntingRewardsManager* rewards);
  void UpdatePreHuntUI(float progress, bool visible);
  void OnHuntStart();
  void OnFinish(bool won);
  void ExternalFinish();
  void Tick(float deltaTime) override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  void StopStrategy();
  engine::Tweener _preHuntFade;
  engine::Tweener _preHuntFadeSpare;  // the fade killed last, reused by the next
  engine::Tween _bannerTimer;
};

}  // namespace tarn
