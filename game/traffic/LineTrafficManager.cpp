/*
 * Keeps a shared pool of traffic cars driving around every tracked player car and bot, switching
 * pool cars on and off instead of creating them. A player spawn starts a delayed first fill. After
 * that LateUpdate runs a timed pass that refreshes the entries, serves each one that has a car,
 * then parks the cars left far from everyone. Only the client in charge spawns and parks, and each
 * change is announced to the room by pool index. The car-to-entry relation is stored on both
 * sides, so both must change together, and currentCarOn has to follow each activation and parking.
 * A world shift halts the pass and spawning through isChangeChunk.
 */
#include "game/traffic/LineTrafficManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Time.h"
#include "engine/device/Random.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/scene/road/LinesData.h"
#include "game/scene/road/Tarn_FixFloatingOrigin.h"
#include "game/scene/run/Linker.h"
#include "game/scene/run/Tarn_GamePlayHandler.h"
#include "game/traffic/Tarn_TrafficCar.h"
#include "game/traffic/TrafficContainer.h"
#include "game/traffic/TrafficOnPlayer.h"
#include "platform/multiplayer/Network.h"

namespace tarn {

namespace mp = platform::mp;

namespace {

// The active flag is the sole mark that separates a driving car from a parked one; no separate
// list of driving cars is kept.
bool IsActive(const Tarn_TrafficCar* car) { return car != nullptr && car->gameObject()->activeSelf(); }

// The entry must have a car, as there is no null test here; callers check Player first.
float CarZ(const TrafficOnPlayer& entry) { return entry.Player->transform()->position().z; }

// The speed of the body the entry's car drives with; 0 without one.
float EntrySpeed(const TrafficOnPlayer& entry) {
  // Searched upwards from the network view, since the body may sit on a parent object.
  const engine::Rigidbody* body = entry.Player->GetComponentInParent<engine::Rigidbody>();
  return body != nullptr ? engine::Magnitude(body->velocity()) : 0.0f;
}

// Entries in the order of their cars along the road; entries without a car go last.
void SortByZ(std::vector<std::unique_ptr<TrafficOnPlayer>>& entries, bool largestFirst) {
  // Negating z turns the ascending sort into a descending one: cars at z 100 and 40 get keys -100
  // and -40, so 100 comes first. The infinity for a missing car is returned before the negation,
  // which keeps such entries last in both directions.
  const auto key = [largestFirst](const std::unique_ptr<TrafficOnPlayer>& entry) {
    if (!entry->Player) return std::numeric_limits<float>::infinity();
    const float z = CarZ(*entry);
    return largestFirst ? -z : z;
  };
  // Insertion sort: stable, and unlike std::stable_sort it needs no buffer, for the
  // handful of entries a room has.
  for (std::size_t i = 1; i < entries.size(); ++i) {
    for (std::size_t j = i; j > 0 && key(entries[j]) < key(entries[j - 1]); --j)
      std::swap(entries[j], entries[j - 1]);
  }
}

}  // namespace

LineTrafficManager::LineTrafficManager() {
  // Events skip the sender, which has already applied the change itself. Nothing is cached for
  // late joiners, so the master has to announce the active cars again when a player enters.
  _raiseEventOptions = mp::RaiseEventOptions(mp::ReceiverGroup::Others, mp::EventCaching::DoNotCache);
}

// Defined here and not in the header, where TrafficOnPlayer is only declared: destroying the
// unique_ptr entries needs the complete type.
LineTrafficManager::~LineTrafficManager() = default;

tarn::TrafficContainer* LineTrafficManager::TrafficContainer() const { return _trafficContainer.Get(); }

// Without a container this returns a reference to a permanently empty member, so the loops over
// the pool simply do nothing and need no null test.
const std::vector<engine::Ref<Tarn_TrafficCar>>& LineTrafficManager::TrafficCars() const {
  const tarn::TrafficContainer* container = _trafficContainer.Get();
  return container != nullptr ? container->AvailableCars() : _noCars;
}

tarn::Linker* LineTrafficManager::Linker() const { return tarn::Linker::Instance(); }

Tarn_GamePlayHandler* LineTrafficManager::GameplayHandler() {
  // The controller may wake after this component and fill its slot later.
  if (!_gameplayHandler) {
    if (tarn::Linker* linker = Linker()) _gameplayHandler = linker->Tarn_GamePlayHandler.Get();
  }
  return _gameplayHandler.Get();
}

Tarn_FixFloatingOrigin* LineTrafficManager::FloatingOrigin() {
  if (!_fixFloatingOrigin) {
    if (tarn::Linker* linker = Linker()) _fixFloatingOrigin = linker->Tarn_FixFloatingOrigin.Get();
  }
  return _fixFloatingOrigin.Get();
}

// A client outside any room has no one to follow, so it runs the traffic itself.
bool LineTrafficManager::IsMasterOrOffline() const {
  return !mp::Network::InRoom() || mp::Network::IsMasterClient();
}

// ---- life cycle ----

void LineTrafficManager::Awake() {
  tarn::Linker::Register(&tarn::Linker::LineTrafficManager, this);
  if (tarn::Linker* linker = Linker()) {
    _gameplayHandler = linker->Tarn_GamePlayHandler.Get();
    _fixFloatingOrigin = linker->Tarn_FixFloatingOrigin.Get();
  }
  CanDisableTraffic = false;
  // Replaces the field's longer starting value, so the first countdown already uses the normal
  // period.
  updateTime = _updateConstTime;
  // The layers that can block a spawn; IsPlaceFree passes this mask to its box check.
  detectorLayers = engine::LayerMask::GetMask({"TrafficCar", "Kestro_Vehicle", "BotCar"});
}

void LineTrafficManager::Start() {
  Bots.clear();
  // Every client starts from the same parked pool; the master's events take it on.
  // Each car is woken once here, parked, so what its first activation builds (its body
  // and colliders in the physics world, its view's registration) is built before play
  // and an activation in play only takes it back. Its activation time is held from the
  // start, as never (no guard), so that adds no node in play either.
  for (const engine::Ref<Tarn_TrafficCar>& car : TrafficCars()) {
    if (!car) continue;
    engine::GameObject* go = car->gameObject();
    if (!go->activeSelf()) go->SetActive(true);
    go->SetActive(false);
    // With minus infinity as the last activation, the elapsed time is infinite and passes the
    // guard in TrySpawnTraffic. try_emplace leaves an existing entry alone.
    lastActivationTimes.try_emplace(car.Get(), -std::numeric_limits<float>::infinity());
  }
}

void LineTrafficManager::OnEnable() {
  _playerSpawned = Tarn_GamePlayHandler::OnPlayerSpawned().Subscribe(
      [this](Tarn_PlayerHandler* spawned) { Init(spawned); });
  mp::Network::AddCallbackTarget(this);
  _resetRoad = Tarn_FixFloatingOrigin::OnResetRoad().Subscribe(
      [this](glm::vec3 offset) { engine::StartCoroutine(*this, OnResetRoad(offset)); });
}

void LineTrafficManager::OnDisable() {
  _playerSpawned.Reset();
  mp::Network::RemoveCallbackTarget(this);
  _resetRoad.Reset();
  // The shift's routine stops with this component: without this the pause, and the
  // cars' frozen drive, would outlast it for good.
  if (isChangeChunk) {
    for (const engine::Ref<Tarn_TrafficCar>& car : TrafficCars()) {
      if (car) car->IsResetRoad = false;
    }
    isChangeChunk = false;
  }
}

void LineTrafficManager::Update() {
  // The stream runs whether or not this run wants traffic: a new master may hold cars.
  if (mp::Network::IsMasterClient()) UpdateTrafficStream(engine::Time::deltaTime());
}

void LineTrafficManager::LateUpdate() { TrafficPass(); }

// ---- interfaces ----

void LineTrafficManager::Init(Tarn_PlayerHandler* /*spawned*/) {
  // Stored before the role check on purpose: a client that is not the master now still knows that
  // this run wants traffic, and its pass can start if it becomes master later.
  needTraffic = AdditionalParamsService::ItsTrafficMode();
  if (!needTraffic || !IsMasterOrOffline()) return;
  if (!_trafficContainer) {
    engine::Debug::LogWarning(
        "[LineTrafficManager] No traffic container in this scene: no traffic in this run", this);
  }
  engine::StartCoroutine(*this, InitialSpawnLater());
}

engine::Task<> LineTrafficManager::InitialSpawnLater() {
  // Gives the other player cars a moment to be listed before the entries are built from them.
  co_await engine::WaitForSeconds(InitialSpawnDelay);
  InitialSpawnTraffic();
}

// Changes the quota per entry, not the cars already driving. The divisions are integer ones: from
// 10, Half gives 5 and Quarter gives 2. At 0 TrySpawnTraffic refuses every attempt.
void LineTrafficManager::SetTrafficSatte(tarn::TrafficSpawnState state) {
  TrafficSpawnState = state;
  switch (state) {
    case tarn::TrafficSpawnState::None:
      maxCountCarNearOnePlayer = 0;
      break;
    case tarn::TrafficSpawnState::Half:
      maxCountCarNearOnePlayer /= 2;
      break;
    case tarn::TrafficSpawnState::Quarter:
      maxCountCarNearOnePlayer /= 4;
      break;
    case tarn::TrafficSpawnState::Full:
      break;
  }
}

void LineTrafficManager::AddBot(engine::Transform* bot) {
  if (bot == nullptr) return;
  if (platform::mp::NetworkView* view = bot->GetComponent<platform::mp::NetworkView>())
    Bots.emplace_back(view);
}

void LineTrafficManager::RemoveBot(engine::Transform* bot) {
  if (bot == nullptr) return;
  const platform::mp::NetworkView* view = bot->GetComponent<platform::mp::NetworkView>();
  if (view == nullptr) return;
  auto it = std::find(Bots.begin(), Bots.end(), view);
  if (it != Bots.end()) Bots.erase(it);
}

// Can return null for an empty list or an empty slot in it, so the caller has to test the result.
LinesData* LineTrafficManager::GetRandomLine() const {
  if (lines.empty()) return nullptr;
  return lines[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(lines.size())))].Get();
}

// ---- entries ----

void LineTrafficManager::ClearEntries() {
  // This is a raw pointer into the entries, so it is cleared together with them; otherwise it
  // would point at freed memory.
  player = nullptr;
  PlayerTraffic.clear();
}

void LineTrafficManager::InitialSpawnTraffic() {
  Tarn_GamePlayHandler* gameplay = GameplayHandler();
  if (gameplay == nullptr) return;
  ClearEntries();
  for (const engine::Ref<platform::mp::NetworkView>& view : gameplay->Players()) {
    if (!view) continue;
    PlayerTraffic.push_back(std::make_unique<TrafficOnPlayer>(view.Get(), false));
    // Each turn overwrites the pointer, so the last valid player car wins. The entries live on the
    // heap behind unique_ptr, so the address survives both growth of the vector and the sort
    // below.
    player = PlayerTraffic.back().get();
  }
  for (const engine::Ref<platform::mp::NetworkView>& bot : Bots)
    PlayerTraffic.push_back(std::make_unique<TrafficOnPlayer>(bot.Get(), true));
  UpdateMaxCountCars();
  // The order matters because all entries draw on the same maxCountCar: here the entry farthest
  // along the road is filled first, while the running pass starts from the other end.
  if (PlayerTraffic.size() >= 2) SortByZ(PlayerTraffic, /*largestFirst=*/true);

  for (const std::unique_ptr<TrafficOnPlayer>& entry : PlayerTraffic) {
    if (!entry->Player) continue;
    // The number of attempts is bounded, not the number of successes. An attempt that finds its
    // place taken is not repeated, so an entry may start below its quota and be topped up by later
    // passes.
    for (int attempt = 0; attempt < maxCountCarNearOnePlayer; ++attempt) {
      if (static_cast<int>(entry->PlayerTraffic.size()) >= maxCountCarNearOnePlayer) break;
      TrySpawnTraffic(*entry, /*initial=*/true);
    }
  }
}

// Shares the overall cap among the entries. With a cap of 10 and a quota of 10, three entries
// would want 30, so the quota becomes 10 / 3 = 3. With twelve entries the division gives 0, which
// is raised to 1. The quota is only ever lowered here, and does not grow back when entries leave.
void LineTrafficManager::UpdateMaxCountCars() {
  const int entries = static_cast<int>(PlayerTraffic.size());
  if (entries <= 0 || entries * maxCountCarNearOnePlayer <= maxCountCar) return;
  const int share = maxCountCar / entries;
  maxCountCarNearOnePlayer = share < 2 ? 1 : share;
}

void LineTrafficManager::RefreshEntries() {
  // Walked from the back, so that erasing an entry does not shift those still to be visited.
  for (std::size_t i = PlayerTraffic.size(); i-- > 0;) {
    TrafficOnPlayer* entry = PlayerTraffic[i].get();
    if (entry->Player || entry->isBot) continue;
    // Must come before the erase, which frees the entry this pointer may refer to.
    if (player == entry) player = nullptr;
    PlayerTraffic.erase(PlayerTraffic.begin() + static_cast<std::ptrdiff_t>(i));
  }
  if (Tarn_GamePlayHandler* gameplay = GameplayHandler()) {
    for (const engine::Ref<platform::mp::NetworkView>& view : gameplay->Players()) {
      if (!view) continue;
      // Keeps one entry per player car: a view that already has an entry is not added again.
      const bool held = std::any_of(PlayerTraffic.begin(), PlayerTraffic.end(),
                                    [&view](const auto& entry) { return entry->Player == view; });
      if (!held) PlayerTraffic.push_back(std::make_unique<TrafficOnPlayer>(view.Get(), false));
    }
  }
  UpdateMaxCountCars();
}

// ---- the traffic pass ----

void LineTrafficManager::TrafficPass() {
  if (!needTraffic) return;
  const Tarn_GamePlayHandler* gameplay = GameplayHandler();
  if (gameplay == nullptr || !gameplay->IsGameStarted()) return;
  if (!IsMasterOrOffline() || waitForMasterSync || isChangeChunk) return;
  // The frame that brings the countdown to zero or below still returns; the pass runs on the next
  // one. The real period is therefore slightly longer than _updateConstTime.
  if (updateTime > 0.0f) {
    updateTime -= engine::Time::deltaTime();
    return;
  }
  updateTime = _updateConstTime;

  RefreshEntries();
  if (PlayerTraffic.size() >= 2) SortByZ(PlayerTraffic, /*largestFirst=*/false);
  for (const std::unique_ptr<TrafficOnPlayer>& entry : PlayerTraffic) {
    if (entry->Player) ServeEntry(*entry);
  }
  // Has to follow the serving loop, which decides which cars are still counted by some entry.
  FarSweep();
}

// Brings one entry up to date in a fixed order: drop dead and parked cars, take in those inside
// the window, let go of those outside it, then spawn if there is room. Spawning comes last because
// it compares the count left by the earlier steps with the quota. The entry must have a car.
void LineTrafficManager::ServeEntry(TrafficOnPlayer& entry) {
  for (std::size_t i = entry.PlayerTraffic.size(); i-- > 0;) {
    Tarn_TrafficCar* car = entry.PlayerTraffic[i].Get();
    if (car == nullptr) {
      entry.PlayerTraffic.erase(entry.PlayerTraffic.begin() + static_cast<std::ptrdiff_t>(i));
    } else if (!IsActive(car)) {
      entry.Remove(car);
    }
  }

  const float entryZ = CarZ(entry);
  for (const engine::Ref<Tarn_TrafficCar>& ref : TrafficCars()) {
    Tarn_TrafficCar* car = ref.Get();
    if (!IsActive(car)) continue;
    const float dz = car->transform()->position().z - entryZ;
    // The window is longer ahead than behind. For an entry at z 1000 with the default distances,
    // cars between 900 and 1300 are taken in: one at 1250 has dz 250 and is added, one at 1310 is
    // not. A car exactly on a limit is not added, but one already listed there is kept by the loop
    // below.
    if ((dz > 0.0f && dz < nearCarsForvardDistance) || (dz < 0.0f && -dz < nearCarsBackDistance))
      entry.Add(car);
  }

  for (std::size_t i = entry.PlayerTraffic.size(); i-- > 0;) {
    Tarn_TrafficCar* car = entry.PlayerTraffic[i].Get();
    if (car == nullptr) continue;
    const float dz = car->transform()->position().z - entryZ;
    if (dz <= nearCarsForvardDistance && dz >= -nearCarsBackDistance) continue;
    entry.Remove(car);
    // Parked only once no car counts it any more.
    if (car->AssignedPlayers.empty()) OffCar(car);
  }

  if (entry.isBot && player != nullptr && CanDisableTraffic) UpdateCollidersBehindPlayer();

  entry.ClearNulls();
  // At most one car per entry and pass, so an empty quota of 10 takes at least ten passes to fill.
  if (static_cast<int>(entry.PlayerTraffic.size()) < maxCountCarNearOnePlayer) TrySpawnTraffic(entry, false);
}

void LineTrafficManager::FarSweep() {
  // 300 + 50 = 350 m with the default values. The margin keeps a car that has just left a window
  // from being swept at once.
  const float farthest = nearCarsForvardDistance + FarSweepMargin;
  for (const engine::Ref<Tarn_TrafficCar>& ref : TrafficCars()) {
    Tarn_TrafficCar* car = ref.Get();
    if (!IsActive(car)) continue;
    // A car that some entry still counts is left to ServeEntry, whatever its distance.
    const bool counted = std::any_of(PlayerTraffic.begin(), PlayerTraffic.end(),
                                     [car](const auto& entry) { return entry->IsReserved(car); });
    if (counted) continue;
    const glm::vec3 at = car->transform()->position();
    float nearest = std::numeric_limits<float>::infinity();
    for (const std::unique_ptr<TrafficOnPlayer>& entry : PlayerTraffic) {
      if (!entry->Player) continue;
      nearest = std::min(nearest, engine::Distance(at, entry->Player->transform()->position()));
    }
    // Infinite when no entry has a car: then nothing is measured and nothing parked.
    if (nearest != std::numeric_limits<float>::infinity() && nearest > farthest) OffCar(car);
  }
}

void LineTrafficManager::UpdateCollidersBehindPlayer() {
  // The entry may have been dropped since; only a live entry is read.
  const bool live = std::any_of(PlayerTraffic.begin(), PlayerTraffic.end(),
                                [this](const auto& entry) { return entry.get() == player; });
  if (!live || !player->Player) return;
  const float playerZ = CarZ(*player);
  for (const engine::Ref<Tarn_TrafficCar>& ref : TrafficCars()) {
    Tarn_TrafficCar* car = ref.Get();
    if (car == nullptr || !car->enabled()) continue;
    // With offsetZ at 50 and the player at z 500, a car at 450 loses its collider and one at 451
    // keeps it. The else branch gives it back once the player is no longer that far ahead.
    if (playerZ - car->transform()->position().z >= offsetZ) {
      car->OffCollider();
    } else {
      car->OnCollider();
    }
  }
}

// ---- spawning and parking ----

bool LineTrafficManager::IsPlaceFree(const TrafficOnPlayer& entry, const Tarn_TrafficCar& candidate,
                                     const glm::vec3& position, bool initial) {
  for (const engine::Ref<Tarn_TrafficCar>& ref : TrafficCars()) {
    const Tarn_TrafficCar* car = ref.Get();
    if (!IsActive(car)) continue;
    const glm::vec3 at = car->transform()->position();
    // Both distances must be small to block: a car alongside in another lane does not count, nor
    // does one farther along the same lane.
    if (std::abs(at.z - position.z) < minDistanceBetweenCars && std::abs(at.x - position.x) < SameLaneWidth)
      return false;
  }

  if (const Tarn_GamePlayHandler* gameplay = GameplayHandler()) {
    const auto& players = gameplay->Players();
    const auto cars =
        std::count_if(players.begin(), players.end(), [](const auto& view) { return bool(view); });
    // With a single player car there is no one else to keep clear of. The entry's own car is
    // skipped, because its traffic is meant to appear near it.
    if (cars >= 2) {
      for (const engine::Ref<platform::mp::NetworkView>& view : players) {
        if (!view || view == entry.Player) continue;
        if (engine::Distance(view->transform()->position(), position) < OtherPlayerClearance) return false;
      }
    }
  }

  // A parked car's collider takes part in nothing and has empty bounds, so the box is
  // sized from the collider's own box, which is what the bounds of the upright car are.
  const engine::BoxCollider* body = candidate.bodyCollider.Get();
  const glm::vec3 size = body != nullptr ? body->size() : glm::vec3(0.0f);
  const glm::vec3 offset = initial ? NearBotCheckOffset : glm::vec3(0.0f);
  // Half of the size, as the box check takes half extents. A 2 x 1.5 x 4 m collider at scale 1 and
  // without an offset gives 1 x 0.75 x 2. The offset is added to the full size, so it widens each
  // side by half its value.
  const glm::vec3 halfExtents = 0.5f * (size + offset) * candidate.transform()->lossyScale();
  return !engine::Physics::CheckBox(position + glm::vec3(0.0f, 1.0f, 0.0f), halfExtents,
                                    engine::QuaternionIdentity(), detectorLayers);
}

bool LineTrafficManager::TrySpawnTraffic(TrafficOnPlayer& entry, bool initial) {
  // The cap on all driving cars is tested here, the quota of this entry on the next line. Every
  // refusal returns false without retrying; the next pass is the retry.
  if (isChangeChunk || !mp::Network::IsMasterClient() || currentCarOn >= maxCountCar) return false;
  if (static_cast<int>(entry.PlayerTraffic.size()) >= maxCountCarNearOnePlayer || !entry.Player) return false;

  std::vector<Tarn_TrafficCar*>& parked = _parked;  // kept between attempts: a pass allocates nothing here
  parked.clear();
  for (const engine::Ref<Tarn_TrafficCar>& ref : TrafficCars()) {
    if (ref && !IsActive(ref.Get())) parked.push_back(ref.Get());
  }
  if (parked.empty()) return false;
  // A random pick from the parked cars varies which one appears. The list is not empty here, so
  // the index is valid.
  Tarn_TrafficCar* car =
      parked[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(parked.size())))];

  const float entrySpeed = EntrySpeed(entry);
  // Drawn before the side is chosen, because the side depends on it. With speeds from 14 to 21, an
  // entry driving at 25 gets all its cars ahead, while for one standing still it is an even
  // chance.
  const float trafficSpeed = engine::Random::Range(minSpeed, maxSpeed);
  car->ChangeSpeed(trafficSpeed);
  // A car no faster than the entry's is always put ahead, where it will be overtaken.
  const bool ahead = trafficSpeed <= entrySpeed || engine::Random::value() > 0.5f;

  const LinesData* lane = GetRandomLine();
  if (lane == nullptr) {
    // Said once: the pass asks again every 0.2 s.
    if (!std::exchange(_noLaneLogged, true))
      engine::Debug::LogWarning("[LineTrafficManager] No lane to spawn traffic on: no traffic is spawned",
                                this);
    return false;
  }
  const glm::vec3 laneOrigin = lane->Origin();
  float dz = 0.0f;
  if (initial) {
    // The first fill spreads cars over the whole window, from 10 to 300 m ahead or 10 to 100 m
    // behind with the default values, so the road looks used from the start.
    dz = ahead ? engine::Random::Range(MinInitialSpawnDistance, nearCarsForvardDistance)
               : -engine::Random::Range(MinInitialSpawnDistance, nearCarsBackDistance);
  } else {
    // Fixed distances while driving. The defaults of 180 m ahead and 80 m behind lie inside the
    // 300 and 100 m window, so the next pass does not drop the car straight away.
    dz = ahead ? spawnForvardDistance : -spawnBackDistance;
  }
  // The lane gives the side position and height, the entry gives the place along the road, which
  // runs along z.
  const glm::vec3 position(laneOrigin.x, laneOrigin.y, CarZ(entry) + dz);
  if (!IsPlaceFree(entry, *car, position, initial)) return false;

  // Moved while still inactive, so the car does not show up at its parking place first.
  car->transform()->SetPositionAndRotation(position, engine::QuaternionIdentity());
  // Both sides of the relation: no entry may still list a car being placed afresh.
  ForgetEntries(*car);

  const float now = engine::Time::time();
  // Keeps a car from being switched on twice within 0.2 s of game time. A car without a record
  // passes, as after a change of master, which clears the map.
  if (auto it = lastActivationTimes.find(car);
      it != lastActivationTimes.end() && now - it->second < ReactivationGuard)
    return false;
  lastActivationTimes[car] = now;

  car->gameObject()->SetActive(true);
  car->ResetSettings();
  ++currentCarOn;
  entry.Add(car);
  // The index in the container is what the other clients use to find the same car in their pool,
  // so the pool order must match on all of them.
  if (const tarn::TrafficContainer* container = _trafficContainer.Get())
    RaiseEnableTraffic(container->IndexOf(car), trafficSpeed);
  return true;
}

void LineTrafficManager::ForgetEntries(Tarn_TrafficCar& car) {
  // In the set's order, as a copy of it would be walked, without the copy.
  while (!car.AssignedPlayers.empty()) {
    // The first element is read afresh on each turn, since the set shrinks as it is walked.
    // Unassigning on the car's side first is what brings the loop to its end.
    TrafficOnPlayer* entry = *car.AssignedPlayers.begin();
    car.Unassign(entry);
    entry->Remove(&car);
  }
}

// Only the master may park, as this also changes currentCarOn and tells the room. The relation is
// dissolved first, so that no entry goes on counting a parked car towards its quota.
void LineTrafficManager::OffCar(Tarn_TrafficCar* car) {
  if (car == nullptr || !mp::Network::IsMasterClient()) return;
  ForgetEntries(*car);
  car->gameObject()->SetActive(false);
  car->transform()->SetPositionAndRotation(ParkingPosition, engine::QuaternionIdentity());
  car->ResetSettings();
  // Held at zero, so that parking a car that was never counted cannot push the count below it and
  // let more cars out than the cap allows.
  currentCarOn = std::max(0, currentCarOn - 1);
  const tarn::TrafficContainer* container = _trafficContainer.Get();
  const int index = container != nullptr ? container->IndexOf(car) : -1;
  // Without a container, or for a car it does not list, there is no index the others could use, so
  // nothing is sent.
  if (index >= 0) RaiseDisableTraffic(index);
}

// ---- world shift ----

engine::Task<> LineTrafficManager::OnResetRoad(glm::vec3 /*offset*/) {
  // Set before the wait: from here until the end of the routine the pass and TrySpawnTraffic both
  // hold back, so no car is placed by coordinates that are being moved.
  isChangeChunk = true;
  const bool master = mp::Network::IsMasterClient();
  for (const engine::Ref<Tarn_TrafficCar>& ref : TrafficCars()) {
    Tarn_TrafficCar* car = ref.Get();
    if (!IsActive(car)) continue;
    if (master) car->IsResetRoad = true;
    car->OffSound();
  }
  co_await engine::WaitForSeconds(ChunkPause);

  // The role is read again, because it can change hands during the wait.
  const bool masterNow = mp::Network::IsMasterClient();
  Tarn_FixFloatingOrigin* origin = FloatingOrigin();
  for (const engine::Ref<Tarn_TrafficCar>& ref : TrafficCars()) {
    Tarn_TrafficCar* car = ref.Get();
    if (!IsActive(car)) continue;
    if (masterNow) {
      car->IsResetRoad = false;
      // The chunk is worked out from the position after the pause, when the shift has been
      // applied, so that it matches the car's new coordinates.
      if (origin != nullptr) car->ChunkId = origin->GetChunkIdFromWorldPosition(car->transform()->position());
    }
    car->OnSound();
  }
  // Cleared last, so the pass resumes only after the cars have their chunks and sound back.
  isChangeChunk = false;
}

}  // namespace tarn
