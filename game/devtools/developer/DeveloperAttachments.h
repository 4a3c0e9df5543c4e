#pragma once

// Where the developer components attach, with the developer switch on. Each component
// is one row of the table in DeveloperAttachments.cpp: its place, its name and the
// function that adds it to the place's object. Nothing here runs without the switch.

#include <span>
#include <string_view>

namespace tarn::engine {
class GameObject;
}
namespace tarn::engine::ui {
class RectTransform;
class Text;
class Toggle;
}  // namespace tarn::engine::ui

namespace tarn {

enum class DeveloperPlace {
  // "[Developer]", made once before the first scene and kept across loads.
  Developer,
  // "[Developer]" again, only when the run gave the region window's endpoints.
  RegionWindow,
  // The object of a gameplay scene that takes the room client's callbacks.
  RoomCallbacks,
  // The race controller's object of a career race.
  CareerRace,
};

// The kit-built parts of "[Developer]" that developer components sit on.
struct DeveloperParts {
  engine::GameObject* developer = nullptr;
  engine::ui::RectTransform* canvas = nullptr;  // its overlay canvas
  engine::ui::Text* fpsLabel = nullptr;         // a kit label at the top centre
  engine::ui::Toggle* trafficToggle = nullptr;  // the kit toggle "Traffic"
};

struct DeveloperSite {
  DeveloperPlace place = DeveloperPlace::Developer;
  engine::GameObject* host = nullptr;         // the place's object
  const DeveloperParts* developer = nullptr;  // "[Developer]"'s parts (null before it exists)
};

struct DeveloperAttachment {
  DeveloperPlace place;
  std::string_view component;
  void (*attach)(const DeveloperSite& site);
};

// The table, in the order the components attach.
std::span<const DeveloperAttachment> DeveloperAttachments();

// Runs every row of `site.place` on the site.
void AttachDeveloperComponents(const DeveloperSite& site);

}  // namespace tarn
