/*
 * Switches on the scene's hunting duel once the free-roam drive has its car on the road, and keeps
 * the score. AfterFrame does this a single time; from then on the progress model's events call
 * DuelStarted and DuelEnded, which share inDuel_ so that an end counts only after a counted start.
 * Finish closes a duel still open, hands the totals to the drive as its summary block and lets the
 * drive print them.
 */
#include "HuntingRun.h"

#include <algorithm>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/core/boot/Loading.h"
#include "game/modes/career/CareerBotSettingsData.h"
#include "game/modes/hunting/HuntingBotData.h"
#include "game/modes/hunting/HuntingProgressModel.h"
#include "game/player/rewards/CurrencyService.h"
#include "game/scene/run/Linker.h"
#include "game/vehicle/CarRoot.h"

namespace tarn::app {

namespace {

// The level the ladder stored; Story before any change.
Difficulty StoredDifficulty() {
  const int stored = engine::PlayerPrefs::GetInt(HuntingProgressModel::DifficultyKey, 0);
  // The clamp keeps a stored number outside the enum's range from being cast: -1 becomes 0, and
  // anything above Mythic becomes Mythic.
  return static_cast<Difficulty>(std::clamp(stored, 0, static_cast<int>(Difficulty::Mythic)));
}

}  // namespace

HuntingRun::HuntingRun(engine::Application& app, TraceName map, std::string carKey, std::uint32_t seed)
    : app_(app), map_(map), drive_(app, map, std::move(carKey), seed) {}

// The handlers capture this, so they are dropped before the members they use go, and with the
// application made current.
HuntingRun::~HuntingRun() {
  engine::Application::Scope scope(app_);
  duelStart_.Reset();
  duelEnd_.Reset();
}

void HuntingRun::AfterFrame() {
  if (started_ || !drive_.driving() || Loading::IsMainMenu()) return;
  Linker* linker = Linker::Instance();
  CarRoot* car = linker != nullptr ? linker->localPlayer.Get() : nullptr;
  // Returning with started_ still false tries again on the next frame, until the car and its
  // handler exist.
  if (car == nullptr || car->PlayerHandler() == nullptr) return;
  HuntingManager* manager = engine::FindObjectOfType<HuntingManager>();
  if (manager == nullptr) {
    engine::Debug::LogError("[Runner] the scene holds no hunting duel");
    // Set on failure too, so the error is logged once and not on every later frame.
    started_ = true;
    return;
  }
  started_ = true;
  manager_ = manager;
  manager->Initialize(ModeType::Offline, car->PlayerHandler());
  Start(*manager);
}

void HuntingRun::Start(HuntingManager& manager) {
  HuntingProgressModel* model = manager.huntingProgressModel.get();
  // With no model nothing is subscribed, and as started_ is already set there is no second try:
  // the run goes on and its tally stays at zero.
  if (model == nullptr) return;
  duelStart_ = model->OnHuntStart.Subscribe([this] { DuelStarted(); });
  duelEnd_ =
      model->OnExit.Subscribe([this](HuntingAnalytic::HuntingFinishVariant variant) { DuelEnded(variant); });
}

void HuntingRun::DuelStarted() {
  HuntingManager* manager = manager_.Get();
  const HuntingProgressModel* model = manager != nullptr ? manager->huntingProgressModel.get() : nullptr;
  const HuntingBotData* data = model != nullptr ? model->CurrentHuntingBotData() : nullptr;
  // A start without bot data is not counted, and as inDuel_ is not set here, its end is ignored as
  // well.
  if (data == nullptr) return;
  ++duels_;
  inDuel_ = true;
  const char* kind = data->HuntType == HuntType::Distance ? "distance" : "damage";
  engine::Debug::Log("[Runner] duel " + std::to_string(duels_) + " started: " + ToString(data->BotType) +
                     ", " + kind + ", " + ToString(model->Difficulty()));
}

void HuntingRun::DuelEnded(HuntingAnalytic::HuntingFinishVariant variant) {
  // Drops a second end for the same duel, which would otherwise be tallied twice.
  if (!inDuel_) return;
  inDuel_ = false;
  using Variant = HuntingAnalytic::HuntingFinishVariant;
  if (variant == Variant::Win) {
    ++tally_.won;
    // The reward is paid as the duel completes; only money counts towards the summary.
    const HuntingManager* manager = manager_.Get();
    const HuntingRewardsManager* rewards =
        manager != nullptr ? manager->_huntingRewardsManager.Get() : nullptr;
    if (rewards != nullptr && rewards->Reward().Type == CurrencyType::Money) paid_ += rewards->Reward().Count;
  } else if (variant == Variant::Loose)
    ++tally_.lost;
  else
    ++tally_.left;
  engine::Debug::Log("[Runner] duel " + std::to_string(duels_) + " ended: " + ToString(variant));
}

std::string HuntingRun::Summary(TraceName map, const std::string& car, const Tally& tally, Difficulty level,
                                int money) {
  return "Hunting: " + ToString(map) + ", " + car + "\n" + "Duels: " + std::to_string(tally.won) + " won, " +
         std::to_string(tally.lost) + " lost, " + std::to_string(tally.left) + " left\n" +
         "Difficulty: " + ToString(level) + "\n" + "Money: " + std::to_string(money) + "\n";
}

int HuntingRun::Finish(FreeRoamRun::End end) {
  engine::Application::Scope scope(app_);
  // A duel still running when the run stops was left, as by a crash or an exit.
  if (inDuel_) DuelEnded(HuntingAnalytic::HuntingFinishVariant::None);
  // Dropped only after the open duel is closed and before the totals are copied, so no later event
  // can change what is printed.
  duelStart_.Reset();
  duelEnd_.Reset();
  const int money = paid_;
  const Tally tally = tally_;
  const TraceName map = map_;
  const Difficulty level = StoredDifficulty();
  // The lambda copies locals and calls a static function, so the callback kept in drive_ does not
  // reach back into this object.
  drive_.summaryBlock = [=](const std::string& car) {
    return car.empty() ? "Hunting: " + ToString(map) + "\n" : Summary(map, car, tally, level, money);
  };
  return drive_.Finish(end);
}

}  // namespace tarn::app
