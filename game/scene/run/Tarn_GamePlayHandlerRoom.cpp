// The room's callbacks and the competitive race's start and finish.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "engine/audio/AudioListener.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/text/Format.h"
#include "engine/ui/Canvas.h"
#include "game/core/boot/LoadScreen.h"
#include "game/core/boot/Loading.h"
#include "game/core/boot/MainSceneService.h"
#include "game/core/connectivity/InternetTriggerConnectionHandler.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/core/services/AdsManagerService.h"
#include "game/core/services/ServiceContext.h"
#include "game/network/RoomProtocol.h"
#include "game/player/cars/CarData.h"
#include "game/player/cars/CarDataChecker.h"
#include "game/player/cars/CarSelectedHandlerService.h"
#include "game/scene/hud/Tarn_UIGameOverPanel.h"
#include "game/scene/hud/UITimeBlocker.h"
#include "game/scene/road/RoadPath.h"
#include "game/scene/road/Tarn_FixFloatingOrigin.h"
#include "game/scene/run/DistanceHandler.h"
#include "game/scene/run/FinishRaceData.h"
#include "game/scene/run/GameController.h"
#include "game/scene/run/Linker.h"
#include "game/scene/run/Tarn_GamePlayHandler.h"
#include "game/scene/run/Tarn_PlayerHandler.h"
#include "game/vehicle/Kestro.h"
#include "game/vehicle/Kestro_CarController.h"
#include "platform/multiplayer/Network.h"
#include "platform/multiplayer/NetworkView.h"

namespace tarn {

namespace {

namespace mp = platform::mp;

}  // namespace

// ---- room callbacks ----

void Tarn_GamePlayHandler::OnPlayerEnteredRoom(const mp::Player& newPlayer) {
  // Views that no longer exist are dropped from the list before the event goes out, so its
  // subscribers do not meet dead references there.
  RemoveDestroyedPlayers();
  OnEnteredPlayer().Invoke(newPlayer);
}

void Tarn_GamePlayHandler::OnPlayerLeftRoom(const mp::Player& player) {
  RemoveDestroyedPlayers();
  // Only the departure of the actor who owns the _ownerMap view raises the exit event and starts
  // the search for a new owner.
  if (const mp::NetworkView* owner = _ownerMap.Get();
      owner != nullptr && owner->OwnerActorNr() == player.actorNumber) {
    OnExitPlayer().Invoke(player);
    if (isActiveAndEnabled()) engine::StartCoroutine(*this, DelayCheckLeft());
  }
  // This is about the local actor: unless the results panel is already up, its car is switched off
  // first and the run is then ended through ExitPlayer.
  if (player.actorNumber == mp::Network::LocalPlayer().actorNumber && !GameOverPanelShown()) {
    if (Tarn_PlayerHandler* local = Player()) {
      local->Deactivate();
      ExitPlayer(local);
    }
  }
}

// Picks a new owner after the old one has left. The wait gives the room time to name a master, and
// then only the client whose own car belongs to that master goes on, so the clients do not all
// announce themselves.
engine::Task<> Tarn_GamePlayHandler::DelayCheckLeft() {
  co_await engine::WaitForSeconds(OwnerCheckDelay);
  mp::NetworkView* mine = curentPlayer.Get();
  const mp::Player* master = mp::Network::MasterClient();
  if (mine == nullptr || master == nullptr || mine->OwnerActorNr() != master->actorNumber) co_return;
  // The reference is set here at once, and the others are told by message. Only the view id is
  // sent, because a pointer means nothing on another device; SetOwner shows how an id is turned
  // back into a view.
  _ownerMap = mine;
  if (mp::NetworkView* own = OwnView()) {
    if (mp::View* view = own->view()) {
      view->RPC(std::string(RoomProtocol::SetOwnerRpc), mp::RpcTarget::All,
                {mp::Value(static_cast<std::int32_t>(mine->ViewID()))});
    }
  }
}

// The master may name any view, another actor only one from its own block of ids. If
// kViewIdsPerActor were 1000, id 3001 would give 3001 / 1000 = 3, so only actor 3 or the master
// could name it.
bool Tarn_GamePlayHandler::MayNameOwner(int viewId, int sender) const {
  const mp::Player* master = mp::Network::MasterClient();
  if (master != nullptr && master->actorNumber == sender) return true;
  // A player's view id carries its owner's actor number; a scene view's owner is the master.
  return viewId >= mp::kViewIdsPerActor && viewId / mp::kViewIdsPerActor == sender;
}

void Tarn_GamePlayHandler::DropFromPeer(int sender, const std::string& kind, const std::string& line) {
  std::uint64_t heldBack = 0;
  // The key joins the kind and the actor number, so a flood from one sender does not use up the
  // log allowance of another sender or of another kind of message. Real time is used, so a paused
  // game clock does not stretch the limit.
  if (!_dropLog.Allow(kind + " " + std::to_string(sender), engine::Time::realtimeSinceStartupAsDouble(),
                      &heldBack)) {
    return;
  }
  engine::Debug::LogWarning(
      "[Tarn_GamePlayHandler] " + line +
          (heldBack > 0 ? " (" + std::to_string(heldBack) + " more like it were not logged)" : ""),
      this);
}

void Tarn_GamePlayHandler::SetOwner(int viewId) {
  // The known player cars are tried first. The search through the whole scene, inactive objects
  // included, is the slower second choice for a view that is not in that list. If both fail,
  // _ownerMap keeps its value and a warning is logged.
  for (const engine::Ref<mp::NetworkView>& entry : _players) {
    if (mp::NetworkView* view = entry.Get(); view != nullptr && view->ViewID() == viewId) {
      _ownerMap = view;
      return;
    }
  }
  for (mp::NetworkView* view : engine::FindObjectsOfType<mp::NetworkView>(true)) {
    if (view->ViewID() == viewId) {
      _ownerMap = view;
      return;
    }
  }
  engine::Debug::LogWarning(
      "[Tarn_GamePlayHandler] SetOwner names view " + std::to_string(viewId) + ", which is not in the scene",
      this);
}

void Tarn_GamePlayHandler::OnDisconnected(mp::DisconnectCause) {
  // A run that already shows its results is not ended a second time.
  if (!GameOverPanelShown()) ExitPlayer(Player());
  RemoveDestroyedPlayers();
}

// ---- competitive race ----

bool Tarn_GamePlayHandler::AllPlayersReady() const {
  const mp::Room* room = mp::Network::CurrentRoom();
  if (room == nullptr) return false;
  for (const mp::Player& player : room->Players()) {
    const mp::Value* loaded = player.customProperties.Find(RoomProtocol::PlayerLoadedKey);
    const bool* flag = loaded != nullptr ? loaded->As<bool>() : nullptr;
    // A missing flag, or one that is not a bool, counts as not ready, so a player who has
    // published nothing yet holds the race back.
    if (flag == nullptr || !*flag) return false;
  }
  return true;
}

// Runs the race start in a fixed order: own scene ready, own loaded flag published, everyone's
// flag seen, room closed, car placed and held, start time sent by the master. The key is taken by
// value because the coroutine outlives the string its caller passed.
engine::Task<> Tarn_GamePlayHandler::CompetitiveRace(std::string key) {
  co_await WaitForSceneReady();
  if (IsConnectionLost()) {
    LeaveAfterLostConnection();
    co_return;
  }
  mp::Hashtable loaded;
  loaded.Set(mp::Value(std::string(RoomProtocol::PlayerLoadedKey)), mp::Value(true));
  mp::Network::client().SetLocalPlayerCustomProperties(loaded);
  // The lost connection has to end this wait too: without a room AllPlayersReady stays false and
  // the coroutine would never get further. Since either result can end it, the connection is
  // checked again below.
  co_await engine::WaitUntil([this] { return AllPlayersReady() || IsConnectionLost(); });
  mp::Room* room = mp::Network::CurrentRoom();
  if (IsConnectionLost() || room == nullptr) {
    LeaveAfterLostConnection();
    co_return;
  }
  // The room is closed before the grid index is taken, so that a late joiner does not change the
  // list the places are counted from.
  room->SetIsOpen(false);
  room->SetIsVisible(false);

  // The grid in actor order.
  const std::vector<mp::Player>& players = room->Players();
  const int local = mp::Network::LocalPlayer().actorNumber;
  const auto at = std::find_if(players.begin(), players.end(),
                               [local](const mp::Player& p) { return p.actorNumber == local; });
  // The place in the player list is the place on the grid: with actors 2, 5 and 7 and local actor
  // 5 the index is 1. An actor not found gives the list's size, and the bounds test below then
  // falls back to spawnLocation where the grid has no such entry.
  const std::size_t index = static_cast<std::size_t>(at - players.begin());
  const engine::Transform* place = index < spawnLocations.size() ? spawnLocations[index].Get() : nullptr;
  if (place == nullptr) place = spawnLocation.Get();
  if (place == nullptr) {
    engine::Debug::LogError("[Tarn_GamePlayHandler] No grid place " + std::to_string(index) +
                                " and no spawn location, spawning at the origin",
                            this);
  }
  // Zero speed and warmUp true leave the car standing with OverrideControl set until UnblockCar
  // clears it.
  SpawnPlayerCar(key, place != nullptr ? place->position() : glm::vec3(0.0f),
                 place != nullptr ? place->rotation() : glm::quat(1.0f, 0.0f, 0.0f, 0.0f), 0.0f, true);

  // Event 1 is the master's alone: the clients drop it from anyone else.
  if (mp::Network::IsMasterClient()) {
    // The event carries a moment on the server clock and not a duration, so clients that receive
    // it at different times still count down to the same instant. ReceiverGroup::All includes the
    // master, whose own countdown therefore starts along the same path.
    mp::Network::RaiseEvent(RoomProtocol::CompetitiveStartEvent,
                            mp::Value(mp::Network::Time() + CompetitiveStartDelay),
                            mp::RaiseEventOptions(mp::ReceiverGroup::All), mp::SendOptions::Reliable());
  }
  if (DistanceHandler* distance = DistanceHandler::Instance()) distance->Init();
}

void Tarn_GamePlayHandler::OnEventReceived(const mp::EventData& data) {
  // The first accepted start wins. A dropped one does not set countdownStarted, so a valid start
  // can still follow it.
  if (data.code != RoomProtocol::CompetitiveStartEvent || countdownStarted) return;
  const double* start = data.content.As<double>();
  if (start == nullptr) {
    return DropFromPeer(data.sender, "race start content",
                        "Race start from actor " + std::to_string(data.sender) +
                            " dropped: its content is not a server time");
  }
  // A start this far ahead would hold every countdown; one that is no number never
  // ends; one long past is no start the master made for this race.
  const double serverTime = mp::Network::Time();
  // The finite test is needed because comparisons with NaN are false, which would let it through
  // both limits. With a server time of 100 and a start of 103, the start is 3 s ahead and is
  // measured against MaxCompetitiveStartAhead.
  if (!std::isfinite(*start) || *start - serverTime > MaxCompetitiveStartAhead ||
      serverTime - *start > MaxCompetitiveStartBehind) {
    return DropFromPeer(data.sender, "race start time",
                        "Race start at " + engine::ToStringShortest(*start) + " dropped: not within " +
                            engine::ToStringShortest(MaxCompetitiveStartBehind) + " s before and " +
                            engine::ToStringShortest(MaxCompetitiveStartAhead) + " s after the server time " +
                            engine::ToStringShortest(serverTime));
  }
  countdownStarted = true;
  UITimeBlocker* blocker = uITimeBlocker.Get();
  if (blocker == nullptr) {
    engine::Debug::LogWarning("[Tarn_GamePlayHandler] No countdown overlay, the car is released at once",
                              this);
    UnblockCar();
    return;
  }
  // Subscribing comes before starting the countdown, so one that ends at once, its start time
  // being already past, still releases the car. The subscription is a member because it must
  // outlive this call.
  _countdownSubscription = blocker->OnCountdownFinished.Subscribe([this] { UnblockCar(); });
  blocker->StartCountdownAt(*start);
}

void Tarn_GamePlayHandler::UnblockCar() {
  if (Kestro_CarController* car = kestro_Car.Get()) car->OverrideControl = false;
  _countdownSubscription.Reset();
}

void Tarn_GamePlayHandler::OnFinished() {
  if (hasFinished) return;
  // Set before the coroutine starts, so crossing the line again while the finish is being written
  // does not start a second one. Init clears it for the next competitive run.
  hasFinished = true;
  if (isActiveAndEnabled()) engine::StartCoroutine(*this, RegisterFinish());
}

// Adds the player's name to the finish order without overwriting a rival's. Each attempt sends the
// new order together with the old values it was built from. If B and C both read the order A, only
// one write can match; should B get in first, C is refused, reads A, B and then writes A, B, C.
engine::Task<> Tarn_GamePlayHandler::RegisterFinish() {
  const std::string nickName = mp::Network::NickName();
  mp::Client& client = mp::Network::client();
  for (;;) {
    mp::Room* room = client.CurrentRoom();
    if (room == nullptr) co_return;
    RoomProtocol::FinishOrderAppend append =
        RoomProtocol::AppendFinishOrder(room->CustomProperties(), nickName);
    if (append.alreadyListed) co_return;

    // The outcome arrives later: our name in the room's order, or a refusal.
    bool refused = false;
    // Subscribed before the write is sent, so a quick refusal is not missed. The callback writes
    // to a local of this coroutine, which is why the subscription is dropped before that local
    // goes away.
    engine::Subscription failed =
        client.PropertiesSetFailed.Subscribe([&refused](const std::string&) { refused = true; });
    const auto listed = [&client, &nickName] {
      const mp::Room* current = client.CurrentRoom();
      return current != nullptr &&
             RoomProtocol::AppendFinishOrder(current->CustomProperties(), nickName).alreadyListed;
    };
    // A write that could not be sent skips the wait and goes on to the retry. Leaving the room
    // ends the wait as well, since neither an answer nor a refusal can be counted on then.
    if (room->SetCustomProperties(append.properties, &append.expected))
      co_await engine::WaitUntil([&] { return refused || listed() || client.CurrentRoom() == nullptr; });
    failed.Reset();
    if (listed()) {
      FinalizeFinish(nickName, append.order);
      co_return;
    }
    if (client.CurrentRoom() == nullptr) co_return;
    engine::Debug::LogWarning("Conflict while writing finish order. Retrying...", this);
    co_await engine::WaitForSeconds(FinishOrderRetryDelay);
  }
}

void Tarn_GamePlayHandler::FinalizeFinish(const std::string& nickName,
                                          const std::vector<std::string>& order) {
  if (nickName != mp::Network::NickName() || hasReceivedReward) return;
  hasReceivedReward = true;
  // The name was appended last, so the length of the order is the place counted from 1, while the
  // currency table is read from 0. Three names give position 3, table index 2 and CompetitiveIndex
  // 3. Both results are stored before ExitPlayerBtn ends the run.
  const int position = static_cast<int>(order.size());
  CurrencyAfterFinish = _finishRaceData ? _finishRaceData->GetCurrencyByPosition(position - 1) : 0;
  CompetitiveIndex = position;
  ExitPlayerBtn(false);
}

}  // namespace tarn
