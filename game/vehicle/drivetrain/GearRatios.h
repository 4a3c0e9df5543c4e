#pragma once

// A car's gear ratios (index 0 = first gear) as one array that several holders may
// share. A car's physics asset and the gearbox it is copied into hold the same array,
// so a ratio replaced through either is seen through both. Copying a holder gives it an
// array of its own; Share is the only way to share one. Replacing the whole list
// (assignment, assign, clear) likewise gives the holder a new array and leaves the
// other holders theirs, so an edit of one gearbox's list never rewrites an asset.

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <vector>

#include "engine/json/JsonUtility.h"

namespace tarn {

class GearRatios {
 public:
  GearRatios() : values_(std::make_shared<std::vector<float>>()) {}
  GearRatios(std::initializer_list<float> ratios) : values_(std::make_shared<std::vector<float>>(ratios)) {}
  GearRatios(std::vector<float> ratios) : values_(std::make_shared<std::vector<float>>(std::move(ratios))) {}
  GearRatios(const GearRatios& other) : values_(std::make_shared<std::vector<float>>(*other.values_)) {}
  GearRatios& operator=(const GearRatios& other) {
    if (this != &other) values_ = std::make_shared<std::vector<float>>(*other.values_);
    return *this;
  }
  GearRatios& operator=(std::vector<float> ratios) {
    values_ = std::make_shared<std::vector<float>>(std::move(ratios));
    return *this;
  }
  GearRatios& operator=(std::initializer_list<float> ratios) { return *this = std::vector<float>(ratios); }

  // From now on this holder uses `other`'s array.
  void Share(const GearRatios& other) { values_ = other.values_; }
  bool SharesWith(const GearRatios& other) const { return values_ == other.values_; }

  std::size_t size() const { return values_->size(); }
  bool empty() const { return values_->empty(); }
  // Writes through to every holder of the array.
  float& operator[](std::size_t i) { return (*values_)[i]; }
  float operator[](std::size_t i) const { return (*values_)[i]; }
  float back() const { return values_->back(); }
  std::vector<float>::iterator begin() { return values_->begin(); }
  std::vector<float>::iterator end() { return values_->end(); }
  std::vector<float>::const_iterator begin() const { return values_->cbegin(); }
  std::vector<float>::const_iterator end() const { return values_->cend(); }
  const std::vector<float>& values() const { return *values_; }

  void assign(std::size_t count, float ratio) { *this = std::vector<float>(count, ratio); }
  void clear() { *this = std::vector<float>(); }

  friend bool operator==(const GearRatios& a, const GearRatios& b) { return *a.values_ == *b.values_; }
  friend bool operator==(const GearRatios& a, const std::vector<float>& b) { return *a.values_ == b; }

 private:
  std::shared_ptr<std::vector<float>> values_;  // never null
};

}  // namespace tarn

namespace tarn::engine {

// Written and read as a plain array of ratios; reading gives the holder a new array.
template <>
struct JsonFieldTraits<tarn::GearRatios> {
  static void Write(JsonWriter& w, const tarn::GearRatios& v) {
    JsonFieldTraits<std::vector<float>>::Write(w, v.values());
  }
  static bool Read(const Json& j, tarn::GearRatios& v) {
    std::vector<float> ratios;
    if (!JsonFieldTraits<std::vector<float>>::Read(j, ratios)) return false;
    v = std::move(ratios);
    return true;
  }
};

}  // namespace tarn::engine
