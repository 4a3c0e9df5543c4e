/*
 * Deals collectible items over a road piece's spawn points and counts those picked up. Init and
 * Activate both store a configuration and run SpawnRoutine, which creates the items by quota,
 * subscribes to their pick-ups and mixes their order. It then hands over to ResetItem, which
 * decides where each item finally sits and can be called again later to reuse the same items and
 * points. Pick-ups count only between the start of a spawn and Deactivate.
 */
#include "game/events/room/EventItemSpawner.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/device/Random.h"
#include "game/quests/EventBus.h"
#include "game/scene/run/Linker.h"
#include "game/traffic/Tarn_RoadPooling.h"
#include "game/ui/Extensions.h"

namespace tarn {

namespace {

constexpr float kDefaultRoadLength = 60.0f;  // m, one pooled road piece

const glm::quat kIdentity(1.0f, 0.0f, 0.0f, 0.0f);

// Rounds half to even, as the quotas and the reset's keys do.
int RoundHalfEven(float value) { return static_cast<int>(std::nearbyint(value)); }

float RoadLength() {
  if (tarn::Linker* linker = tarn::Linker::Instance())
    if (const Tarn_RoadPooling* roads = linker->Tarn_RoadPooling.Get()) return roads->manualRoadLength;
  return kDefaultRoadLength;
}

}  // namespace

// With 10 points and shares of 0.25 and 0.75, the first kind gets 2 (2.5 rounds to even) and the
// last gets 10 - 2 = 8. The last kind's own share is not read, so rounding leaves no point without
// a kind.
int EventItemSpawner::TargetItemNumber(float share, int kindIndex, int kindCount, int spawnedSoFar,
                                       int totalPoints) {
  if (kindIndex == kindCount - 1) return totalPoints - spawnedSoFar;
  return RoundHalfEven(static_cast<float>(totalPoints) * share);
}

tarn::Linker* EventItemSpawner::Linker() { return tarn::Linker::Instance(); }

engine::Task<> EventItemSpawner::Init(std::vector<ItemSpawnData> pickUpItems) {
  _sendPickupEventsToEventBus = true;
  _currentConfig = EventItemsGenerationConfig(std::move(pickUpItems), 0);
  co_await SpawnRoutine({});
}

void EventItemSpawner::Activate(const EventItemsGenerationConfig& config, std::function<void()> onComplete) {
  _currentConfig = config;
  _sendPickupEventsToEventBus = false;
  // An earlier spawn may still be waiting for a template; left running, it would add its items to
  // those of the new one.
  if (_activationRoutine) engine::StopCoroutine(*this, _activationRoutine);
  _activationRoutine = engine::StartCoroutine(*this, SpawnRoutine(std::move(onComplete)));
}

// Counting resumes only with a new spawn, which subscribes to fresh items and sets the flag again.
void EventItemSpawner::Deactivate() {
  if (!_isActive) return;
  _isActive = false;
  Unsubscribe();
}

void EventItemSpawner::Unsubscribe() { _itemSubscriptions.clear(); }

void EventItemSpawner::OnDisable() { Deactivate(); }

void EventItemSpawner::OnDestroy() {
  if (_activationRoutine) engine::StopCoroutine(*this, _activationRoutine);
  _activationRoutine = {};
}

const std::vector<UnifiedPoint>& EventItemSpawner::GetPoints() {
  if (_pointsBuilt) return _cachedPoints;
  // A flag is used, not a test for an empty list, so a piece without points is not searched again.
  // The points have to be in the lists before the first call, as later additions are not seen. The
  // random offsets are drawn here once, so an item position stays the same across resets.
  _pointsBuilt = true;
  if (!_spawnPositions.empty()) {
    for (const ItemSpawnPointInfo& row : _spawnPositions) {
      engine::Transform* holder = row.GetHolder();
      if (holder == nullptr) continue;
      _cachedPoints.push_back({holder, row.RowZ(), row.GetRandomLocalPosition()});
    }
  } else {
    for (const engine::Ref<EventItemSpawnPoint>& ref : _availableSpawnPoints) {
      const EventItemSpawnPoint* point = ref.Get();
      if (point == nullptr) continue;
      const float x = engine::Random::Range(point->_leftPointOffset, point->_rightPointOffset);
      _cachedPoints.push_back({point->transform(), point->transform()->localPosition().z, {x, 0.0f, 0.0f}});
    }
  }
  // Later loops step by index and rely on the points running along the road; points with equal Z
  // keep their list order.
  std::stable_sort(_cachedPoints.begin(), _cachedPoints.end(),
                   [](const UnifiedPoint& a, const UnifiedPoint& b) { return a.Z < b.Z; });
  return _cachedPoints;
}

void EventItemSpawner::Place(PickUpItem& item, const UnifiedPoint& point, const glm::vec3& localPos) {
  engine::Transform* itemTransform = item.transform();
  // The parent comes first, because the position and rotation set next are relative to it.
  itemTransform->SetParent(point.Holder.Get(), true);
  itemTransform->SetLocalPosition(localPos);
  itemTransform->SetLocalRotation(kIdentity);
}

engine::Task<> EventItemSpawner::SpawnRoutine(std::function<void()> onComplete) {
  _isActive = true;
  // The routine is suspended at each template load. It works on its own copies of the kinds and
  // points, so a change to the members meanwhile does not disturb the deal.
  const std::vector<ItemSpawnData> kinds = _currentConfig.pickUpItems;
  const int skip = std::max(0, _currentConfig.skipPoints);
  const std::vector<UnifiedPoint> points = GetPoints();
  const int n = static_cast<int>(points.size());
  // A spawn that ends here or at the next check does not call onComplete, and items from an
  // earlier spawn stay.
  if (n == 0) co_return;
  // Nothing to deal (the patrol's pick-ups list no kinds today): the spawner only counts.
  if (kinds.empty()) co_return;
  const int kindCount = static_cast<int>(kinds.size());
  int kind = 0, kindCounter = 0, spawned = 0;
  int quota = TargetItemNumber(kinds[0].PoolPersentage, 0, kindCount, 0, n);

  for (const engine::Ref<PickUpItem>& old : _spawnItems)
    if (PickUpItem* item = old.Get()) engine::Destroy(item->gameObject());
  _spawnItems.clear();
  _itemSubscriptions.clear();

  // A skip of 1 uses points 0, 2, 4 and so on.
  for (int j = 0; j < n; j += skip + 1) {
    const engine::Template* prefab = co_await engine::Resources::LoadTemplateTask(kinds[kind].PrefabPath);
    const UnifiedPoint& point = points[static_cast<std::size_t>(j)];
    engine::GameObject* go = prefab != nullptr ? engine::Instantiate(*prefab) : nullptr;
    PickUpItem* item = go != nullptr ? go->GetComponent<PickUpItem>() : nullptr;
    if (item == nullptr) {
      engine::Debug::LogError("[EventItemSpawner] no pick-up item at '" + kinds[kind].PrefabPath + "'", this);
      if (go != nullptr) engine::Destroy(go);
    } else if (point.Holder) {
      Place(*item, point, point.CalculatedLocalPos);
      _itemSubscriptions.push_back(
          item->OnPickUp.Subscribe([this](PickUpItem* picked) { OnPickUp(picked); }));
      _spawnItems.emplace_back(item);
    }
    // Counted even when no item could be created, so a bad path leaves its points empty but does
    // not shift the other kinds' quotas.
    ++kindCounter;
    ++spawned;
    // The check comes after an item is dealt, so a kind whose quota rounds to 0 still gets one
    // point. With 8 points and shares of 0.25, 0.5 and 0.25, the kinds get 2, 4 and 2.
    if (kindCounter >= quota && kind < kindCount - 1) {
      ++kind;
      kindCounter = 0;
      quota = TargetItemNumber(kinds[kind].PoolPersentage, kind, kindCount, spawned, n);
    }
  }

  // The items were created in runs of one kind. ResetItem takes them in list order, so without the
  // shuffle each kind would sit in one block.
  ListExtentions::Shuffle(_spawnItems);
  ResetItem();
  if (onComplete) onComplete();
}

// Works in two passes. The first deals items to the points in the first road length; the second
// repeats that pattern on the points before and beyond it, with the same kind and the same
// sideways position at the same distance into each length.
void EventItemSpawner::ResetItem() {
  const float length = RoadLength();
  const std::vector<UnifiedPoint>& points = GetPoints();
  const int n = static_cast<int>(points.size());
  if (n == 0 || _spawnItems.empty()) return;
  std::vector<PickUpItem*> pool;
  pool.reserve(_spawnItems.size());
  for (const engine::Ref<PickUpItem>& ref : _spawnItems) {
    if (PickUpItem* item = ref.Get()) {
      // All items are hidden first, so those that find no point below simply stay hidden.
      item->gameObject()->SetActive(false);
      pool.push_back(item);
    }
  }
  auto show = [this](PickUpItem& item, const UnifiedPoint& point, const glm::vec3& at) {
    item.gameObject()->SetActive(true);
    item.ResetObject();
    Place(item, point, at);
  };

  std::map<int, PickUpItem*> firstLength;
  const int skip = std::max(0, _currentConfig.skipPoints);
  for (int i = 0; i < n && !pool.empty(); i += skip + 1) {
    const UnifiedPoint& point = points[static_cast<std::size_t>(i)];
    if (point.Z < 0.0f || point.Z >= length || !point.Holder) continue;
    PickUpItem* item = pool.front();
    show(*item, point, point.CalculatedLocalPos);
    // The key is the distance in whole metres, which absorbs small float differences when the
    // second pass looks it up.
    firstLength[RoundHalfEven(point.Z)] = item;
    pool.erase(pool.begin());
  }

  for (const UnifiedPoint& point : points) {
    if ((point.Z >= 0.0f && point.Z < length) || !point.Holder) continue;
    float within = std::fmod(point.Z, length);
    // fmod keeps the sign of its input. With a length of 60, a point at 72 gives 12, and one at
    // -48 gives -48 and then 12, so both follow the item at 12.
    if (within < 0.0f) within += length;
    const auto mapped = firstLength.find(RoundHalfEven(within));
    if (mapped == firstLength.end()) continue;
    const PickUpItem* pattern = mapped->second;
    const auto match = std::find_if(pool.begin(), pool.end(), [pattern](const PickUpItem* candidate) {
      return candidate->BonusType() == pattern->BonusType();
    });
    // When no item of that kind is left, the point stays empty and is not given another kind.
    if (match == pool.end()) continue;
    const glm::vec3 at(pattern->transform()->localPosition().x, point.CalculatedLocalPos.y,
                       point.CalculatedLocalPos.z);
    show(**match, point, at);
    pool.erase(match);
  }
}

void EventItemSpawner::OnPickUp(PickUpItem* item) {
  if (!_isActive || item == nullptr) return;
  if (_sendPickupEventsToEventBus) {
    BonusEvent bonus;
    bonus.BonusType = item->BonusType();
    QuestsContext::EventBus().Invoke(bonus);
  }
  // Raised before the event, so listeners already see this item in CollectedCount.
  ++_count;
  OnItemPickedUp.Invoke(item);
}

}  // namespace tarn
