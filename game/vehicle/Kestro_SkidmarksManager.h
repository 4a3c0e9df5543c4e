#pragma once

#include "game/vehicle/Kestro_Singleton.h"

namespace tarn {

// The scene's tyre marks. Only the clearing entry points for now; the marks arrive
// with the wheels' skid handling.
class Kestro_SkidmarksManager : public Kestro_Singleton<Kestro_SkidmarksManager> {
 public:
  static constexpr const char* TypeName = "Kestro_SkidmarksManager";
  int cleanRequests = 0;
  int lastCleanedLayer = -1;
  virtual void CleanSkidmarks() { ++cleanRequests; }
  virtual void CleanSkidmarks(int index) {
    ++cleanRequests;
    lastCleanedLayer = index;
  }
};

}  // namespace tarn
