#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/json/JsonUtility.h"
#include "game/tuning/TuningInfo.h"
#include "game/tuning/properties/TuningType.h"

namespace tarn {

// The elements one category of a car offers. An asset, shared by every copy of the
// car's catalogue, so unlocking an element in memory shows on all of them.
class TuningCategoryData : public engine::Object {
 public:
  // The elements in list order; the records stay owned by the category.
  virtual std::vector<BaseTuningInfo*> GetAvailableElements() = 0;
  // "<asset name> (<class>)", as log lines name it.
  std::string Describe() const { return name() + " (" + std::string(ClassName()) + ")"; }
  virtual std::string_view ClassName() const = 0;

  // The category authored inline in a car's catalogue, by its "type" member
  // ("CarPartCategoryData" or "LoadableElementCategoryData"); null (logged) for any
  // other record.
  static std::shared_ptr<TuningCategoryData> FromJson(const engine::Json& record, std::string_view owner);

 protected:
  explicit TuningCategoryData(std::string assetName) : engine::Object(std::move(assetName)) {}
};

// The shared list behaviour of the two element kinds.
template <class Element>
class ElementCategoryData : public TuningCategoryData {
 public:
  using ElementType = Element;

  const std::vector<Element>& AvailableElements() const { return _availableElements; }
  std::vector<Element>& AvailableElements() { return _availableElements; }

  std::vector<BaseTuningInfo*> GetAvailableElements() override {
    std::vector<BaseTuningInfo*> elements;
    elements.reserve(_availableElements.size());
    for (Element& element : _availableElements) elements.push_back(&element);
    return elements;
  }

  // The first element with that item id.
  bool TryGetElement(int elementID, Element*& element) {
    for (Element& candidate : _availableElements) {
      if (candidate.ItemID() == elementID) {
        element = &candidate;
        return true;
      }
    }
    element = nullptr;
    return false;
  }

  // Authoring steps; nothing in play calls them.
  void UpdateIDs() {
    for (std::size_t i = 0; i < _availableElements.size(); ++i)
      _availableElements[i].SetID(static_cast<int>(i));
  }
  void UnlockAllElements() {
    for (Element& element : _availableElements) element.SetUnlockType(UnlockType::Free);
  }
  void LockAllElements() {
    for (Element& element : _availableElements) element.SetUnlockType(UnlockType::Currency);
  }

  std::vector<Element> _availableElements;

 protected:
  using TuningCategoryData::TuningCategoryData;
};

// Parts mounted by a slot of the car.
class CarPartCategoryData final : public ElementCategoryData<CarPartInfo> {
 public:
  explicit CarPartCategoryData(std::string assetName = "CarPartCategoryData")
      : ElementCategoryData(std::move(assetName)) {}

  int DefaultElementID() const { return _defaultItemID; }
  std::string_view ClassName() const override { return "CarPartCategoryData"; }

  TuningType _partType = TuningType::wheel;  // authored; nothing reads it
  int _defaultItemID = 0;
};

// Elements that load a template or an asset by path (rims, skins).
class LoadableElementCategoryData final : public ElementCategoryData<LoadableTuningInfo> {
 public:
  explicit LoadableElementCategoryData(std::string assetName = "LoadableElementCategoryData")
      : ElementCategoryData(std::move(assetName)) {}

  int DefaultElementID() const { return _defaultElementID; }
  std::string_view ClassName() const override { return "LoadableElementCategoryData"; }

  int _defaultElementID = 0;
};

}  // namespace tarn
