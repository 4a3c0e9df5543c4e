/*
 * Connects the duel's model to the scene. Initialize builds the model and subscribes to its
 * events, to the game's finish and to the player's crash; from then on Update ticks the model,
 * whose events come back here to load the bot, pay the reward and drive the screens. Spawning is a
 * round trip: the model asks with a path, and the loaded template is handed back through
 * SetCurrentBot. A crash or the end of the race stops the ticking.
 */
#include "game/modes/hunting/HuntingManager.h"

#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/core/services/ServiceContext.h"
#include "game/core/services/ServiceResources.h"
#include "game/modes/hunting/HuntingProgressModel.h"
#include "game/modes/hunting/HuntingScreens.h"
#include "game/remote/RemoteConfigService.h"
#include "game/scene/run/GameController.h"
#include "game/scene/run/Linker.h"
#include "game/scene/run/Tarn_PlayerHandler.h"

namespace tarn {

void HuntingRewardsManager::GiveReward() {
  CurrencyService* service = ServiceContext::CurrencyService();
  // An invalid currency returns before anything is added, so the mirrored value stays untouched
  // too.
  if (service == nullptr || !service->IsCurrencyValid(reward.Type)) return;
  service->AddCurrency(reward.Type, reward.Count);
  // The balance is read back from the service, so the mirror shows what it really holds, not a sum
  // computed here.
  const int balance = service->GetCurrencyAmount(reward.Type);
  if (reward.Type == CurrencyType::Money)
    AdditionalParamsService::SetMoney(balance);
  else
    AdditionalParamsService::SetPuzzle(balance);
}

// Defined here because the header only forward-declares HuntingProgressModel, and destroying its
// unique_ptr needs the full type.
HuntingManager::HuntingManager() = default;
HuntingManager::~HuntingManager() = default;

void HuntingManager::Initialize(ModeType /*mode*/, Tarn_PlayerHandler* player) {
  // A second call changes nothing once a model exists, so handlers are not bound twice.
  if (player == nullptr || huntingProgressModel) return;
  _player = player;
  const Linker* linker = Linker::Instance();
  LineTrafficManager* traffic = linker != nullptr ? linker->LineTrafficManager.Get() : nullptr;
  GameController* game = linker != nullptr ? linker->GameController.Get() : nullptr;
  // The constructor already draws an opponent, but spawning waits for Tick, so no spawn request is
  // lost before the subscriptions below.
  huntingProgressModel =
      std::make_unique<HuntingProgressModel>(_data, _pathData, player->transform(), traffic);
  HuntingProgressModel& model = *huntingProgressModel;
  _subscriptions.push_back(model.OnSpawnBot.Subscribe([this](const std::string& path) { OnSpawnBot(path); }));
  _subscriptions.push_back(model.OnHuntStart.Subscribe([this] { OnHuntStart(); }));
  _subscriptions.push_back(model.OnCompleted.Subscribe([this] { OnCompleted(); }));
  _subscriptions.push_back(model.OnFailed.Subscribe([this] { OnFailed(); }));
  _subscriptions.push_back(model.OnPreHuntProgressChanged.Subscribe(
      [this](float progress, bool visible) { PreHuntProgress(progress, visible); }));
  if (game != nullptr)
    _subscriptions.push_back(game->FinishType.Subscribe([this](FinishedType type) { PlayerExit(type); }));
  _subscriptions.push_back(player->Crashed.Subscribe([this] { CarCrashed(); }));
  huntingAnalytic =
      std::make_unique<HuntingAnalytic>(&model, game != nullptr ? game->TraceName() : TraceName::None);
  if (HuntingUIManager* ui = _huntingUIManager.Get()) ui->Initialize(&model, _huntingRewardsManager.Get());
  _isEnabled = true;
}

// Called while the model is still inside its Tick. A failed load is not retried every frame, since
// the model has already marked this bot as spawned.
void HuntingManager::OnSpawnBot(const std::string& path) {
  const engine::Template* bot = engine::Resources::LoadTemplate(path);
  if (bot == nullptr) {
    engine::Debug::LogError("Failed to load bot prefab at path: " + path, this);
    return;
  }
  if (huntingProgressModel) huntingProgressModel->SetCurrentBot(*bot);
}

void HuntingManager::OnHuntStart() {
  if (HuntingUIManager* ui = _huntingUIManager.Get()) ui->OnHuntStart();
}

void HuntingManager::OnCompleted() {
  if (HuntingRewardsManager* rewards = _huntingRewardsManager.Get()) rewards->GiveReward();
  if (HuntingUIManager* ui = _huntingUIManager.Get()) ui->OnFinish(true);
}

void HuntingManager::OnFailed() {
  if (HuntingUIManager* ui = _huntingUIManager.Get()) ui->OnFinish(false);
}

void HuntingManager::CarCrashed() {
  // Stops the ticking; calling Initialize again does not resume it, because the model still
  // exists.
  _isEnabled = false;
  if (HuntingUIManager* ui = _huntingUIManager.Get()) ui->ExternalFinish();
  // A crash outside a running duel is no duel result and goes unreported.
  if (huntingProgressModel && huntingProgressModel->IsHunting())
    huntingProgressModel->PlayerExit(HuntingAnalytic::HuntingFinishVariant::Crash);
}

void HuntingManager::PlayerExit(FinishedType type) {
  if (!huntingProgressModel || !huntingProgressModel->IsHunting()) return;
  using V = HuntingAnalytic::HuntingFinishVariant;
  // Leaving by anything other than home or restart is reported as None.
  const V variant = type == FinishedType::Home      ? V::Home
                    : type == FinishedType::Restart ? V::Restart
                                                    : V::None;
  huntingProgressModel->PlayerExit(variant);
}

void HuntingManager::FinishRace() {
  _isEnabled = false;
  if (HuntingUIManager* ui = _huntingUIManager.Get()) ui->ExternalFinish();
}

void HuntingManager::PreHuntProgress(float progress, bool visible) {
  if (HuntingUIManager* ui = _huntingUIManager.Get()) ui->UpdatePreHuntUI(progress, visible);
}

void HuntingManager::Update() {
  if (!_isEnabled || !huntingProgressModel) return;
  const float dt = engine::Time::deltaTime();
  // The model goes first, so the screens draw this frame's result.
  huntingProgressModel->Tick(dt);
  if (HuntingUIManager* ui = _huntingUIManager.Get()) ui->Tick(dt);
}

void HuntingManager::OnDestroy() {
  // The callbacks capture this, so they are dropped before the component goes away.
  _subscriptions.clear();
  if (huntingAnalytic) huntingAnalytic->Release();
}

void HuntingRemoteSyncService::Prepare() {
  if (const ServiceResources* resources = ServiceResources::Instance()) botData = resources->BotData;
  _remoteComplete = RemoteConfigService::OnComplete().Subscribe([] {});
}

void HuntingRemoteSyncService::Dispose() { _remoteComplete.Reset(); }

}  // namespace tarn
