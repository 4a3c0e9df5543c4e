#pragma once

#include <glm/glm.hpp>
#include <string>

#include "engine/json/Fields.h"
#include "game/player/rewards/GameItemInfo.h"
#include "game/tuning/properties/TuningType.h"

namespace tarn {

// One element of a car's tuning catalogue: its id within its category (what saved
// selections and bought keys hold), how it is unlocked and what it costs.
class BaseTuningInfo {
 public:
  BaseTuningInfo() = default;
  BaseTuningInfo(int itemID, tarn::UnlockType unlockType, int price)
      : _itemID(itemID), _unlockType(unlockType), _price(price) {}
  BaseTuningInfo(const BaseTuningInfo&) = default;
  BaseTuningInfo& operator=(const BaseTuningInfo&) = default;
  virtual ~BaseTuningInfo() = default;

  int ItemID() const { return _itemID; }
  const GameItemInfoPtr& GlobalGameItem() const { return _globalGameItem; }
  tarn::UnlockType UnlockType() const { return _unlockType; }
  int Price() const { return _price; }
  // Free to take: unlocked as Free, or priced 0 whatever the unlock type. A
  // negative price is not free.
  bool IsFree() const { return _unlockType == tarn::UnlockType::Free || _price == 0; }

  void SetID(int itemID) { _itemID = itemID; }
  void SetUnlockType(tarn::UnlockType unlockType) { _unlockType = unlockType; }
  void SetGameItem(GameItemInfoPtr item) { _globalGameItem = std::move(item); }
  void SetPrice(int price) { _price = price; }

  int _itemID = -1;
  GameItemInfoPtr _globalGameItem;  // the reward item that stands for this element; may be empty
  tarn::UnlockType _unlockType = tarn::UnlockType::Free;
  int _price = 0;  // money
  TARN_FIELDS(_itemID, _globalGameItem, _unlockType, _price)
};

// An element that loads something: an object template, or a skin asset. An empty
// path is the default (no part, or the default skin).
class LoadableTuningInfo : public BaseTuningInfo {
 public:
  LoadableTuningInfo() = default;
  LoadableTuningInfo(int itemID, std::string elementPath, tarn::UnlockType unlockType, int price)
      : BaseTuningInfo(itemID, unlockType, price), _elementPath(std::move(elementPath)) {}

  const std::string& ElementPath() const { return _elementPath; }

  std::string _elementPath;  // resource path
  TARN_FIELDS(_itemID, _globalGameItem, _unlockType, _price, _elementPath)
};

// A mounted part: the element with where its slot places it.
class CarPartInfo : public LoadableTuningInfo {
 public:
  CarPartInfo() = default;
  CarPartInfo(int itemID, std::string elementPath, tarn::UnlockType unlockType, int price)
      : LoadableTuningInfo(itemID, std::move(elementPath), unlockType, price) {}

  const glm::vec3& Offset() const { return _offset; }
  const glm::vec3& Rotation() const { return _rotation; }
  const glm::vec3& Scale() const { return _scale; }
  void SetOffset(const glm::vec3& offset) { _offset = offset; }
  void SetRotation(const glm::vec3& rotation) { _rotation = rotation; }
  void SetScale(const glm::vec3& scale) { _scale = scale; }

  glm::vec3 _offset{0.0F};    // m, in the slot's space
  glm::vec3 _rotation{0.0F};  // Euler angles, degrees
  glm::vec3 _scale{1.0F, 1.0F, 1.0F};
  TARN_FIELDS(_itemID, _globalGameItem, _unlockType, _price, _elementPath, _offset, _rotation, _scale)
};

}  // namespace tarn
