#pragma once

// A car's item places: driving through a hanging item (a trigger of the `_gift` tag)
// mounts it on the car's place of its kind; a place that already wears one takes the
// next colour instead and the new item goes.

#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Object.h"
#include "game/scene/world/PickItem.h"

namespace tarn::engine {
class Collider;
}

namespace tarn {

class CarRoot;

struct GiftPlace {
  tarn::Type Type = tarn::Type::SantaHat;
  engine::Ref<engine::Transform> ItemPosition;  // the mount point
  engine::Ref<PickItem> Item;                   // worn here; empty while none
  engine::AudioClipPtr Sound;                   // on a mount or a colour change
  bool isOn = false;
};

class GiftOn : public engine::Component {
 public:
  static constexpr float CameraHeightOffset = 0.5f;  // m, the chase camera's lift with an item on

  engine::Ref<CarRoot> _carRoot;
  std::vector<GiftPlace> giftPlaces;
  std::string _gift = "Gift";
  engine::Ref<PickItem> Item;  // the item touched last

  // `_carRoot` from this object; the car template sets it, so nothing calls this.
  void GetCarRoot();

  void OnTriggerEnter(engine::Collider& other) override;
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
