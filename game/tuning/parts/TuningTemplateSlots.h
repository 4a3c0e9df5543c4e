#pragma once

#include <string>
#include <string_view>

namespace tarn::engine {
class GameObject;
}

namespace tarn {

class CarTuning;
class CarView;

// The tuning pieces of the car templates, as the editor would author them on the
// car objects and their views, and the part templates the catalogues name.
class TuningTemplateSlots {
 public:
  TuningTemplateSlots() = delete;

  static constexpr const char* SlotsNodeName = "TuningSlots";

  // A part slot per mounted category of the car's catalogue (`tuning.tuningData`),
  // under one node at the car's origin, so the catalogue's offsets are the car's own;
  // on a gameplay car also the syncer beside the network view the room puts on the
  // root. The car's CollectFromHierarchy must run after this.
  static void AddTo(engine::GameObject* root, CarTuning& tuning, bool gameplay);

  // The view's stock body takes the car's skin: a tuning part with a skin surface
  // per material slot (paint 0, glass 1), and the view lists its parts.
  static void AddViewParts(CarView& view, engine::GameObject* body);

  // A template for every mounted element path of the authored cars' catalogues that
  // has none yet, except the neon kits, which come with their strips: a part root
  // with a small painted mesh that takes the skin. Bumpers are as wide as their car.
  static void RegisterPartTemplates();
  // The template name inside the brackets of a path ("Tuning/Parts/[Spoiler_1]" gives
  // "Spoiler_1"); the last path segment when there are none.
  static std::string TemplateName(std::string_view path);
};

}  // namespace tarn
