// The registration table of the hidden menu's blocks, in place of finding them by
// reflection: each row is what the attribute would carry (kind, priority), the class
// and method it stands for, and the function. The window places them in this order.

#include <vector>

#include "game/devtools/blocks/CustomStaticExtensions.h"
#include "game/devtools/menu/HiddenMenu.h"

namespace tarn {

namespace {

using Kind = HiddenMenuStaticExtensionType;

StaticExtension Utility(const char* className, const char* method,
                        void (*block)(engine::ui::RectTransform*)) {
  StaticExtension row;
  row.type = Kind::Utility;
  row.className = className;
  row.methodName = method;
  row.row = block;
  return row;
}

}  // namespace

std::vector<StaticExtension> HiddenMenuRegistrations() {
  constexpr const char* kCustom = "CustomStaticExtensions";
  constexpr const char* kDefault = "DefaultStaticExtensions";
  std::vector<StaticExtension> rows{
      Utility(kCustom, "UnlockAllCars", &CustomStaticExtensions::UnlockAllCars),
      Utility(kCustom, "UpCareerStage", &CustomStaticExtensions::UpCareerStage),
      Utility(kCustom, "AddMoney", &CustomStaticExtensions::AddMoney),
      Utility(kCustom, "AddChaseStars", &CustomStaticExtensions::AddChaseStars),
      Utility(kCustom, "AddPuzzles", &CustomStaticExtensions::AddPuzzles),
      Utility(kCustom, "AddFuel", &CustomStaticExtensions::AddFuel),
      Utility(kCustom, "SpendFuel", &CustomStaticExtensions::SpendFuel),
      Utility(kDefault, "ClearPreferenceStore", &DefaultStaticExtensions::ClearPreferenceStore),
  };
  // The test overlay's toggle.
  rows.push_back(Utility(kDefault, "TestHelper_Proto", &DefaultStaticExtensions::TestHelper_Proto));
  StaticExtension time;
  time.type = Kind::GUIBlock;
  time.className = kCustom;
  time.methodName = "RegisterTimeServiceBlock";
  time.block = &CustomStaticExtensions::RegisterTimeServiceBlock;
  rows.push_back(time);
  return rows;
}

}  // namespace tarn
