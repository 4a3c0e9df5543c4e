#pragma once

// The hidden developer menu: a window over every screen, assembled from blocks (the
// registration table of HiddenMenuExtensions.h) that each build their own widgets into
// it. Its root object and empty root canvas are made at every start, in every build;
// the window exists only in a developer build, opened by the "Dev" button (or F12)
// that the developer switch adds.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"

namespace tarn::engine {
class Application;
}
namespace tarn::engine::ui {
class Canvas;
class Image;
class RectTransform;
class ScrollRect;
}  // namespace tarn::engine::ui

namespace tarn {

class CanvasConstructor;
struct HiddenMenuSettings;

enum class HiddenMenuStaticExtensionType {
  BuildInfo = 0,
  Utility = 1,
  GUILine = 2,
  GUIBlock = 3,
  OnClosed = 4
};

std::string_view ToString(HiddenMenuStaticExtensionType type);

// One block: its kind, priority, the class and method it stands for, and what it does.
// Only the function of its kind is called.
struct StaticExtension {
  HiddenMenuStaticExtensionType type = HiddenMenuStaticExtensionType::Utility;
  int priority = 0;
  std::string className;
  std::string methodName;
  std::function<void(std::string&)> buildInfo;                    // BuildInfo
  std::function<void(engine::ui::RectTransform*)> row;            // Utility, GUILine
  std::function<float(engine::ui::RectTransform*, float)> block;  // GUIBlock
  std::function<void()> closed;                                   // OnClosed
};

// An otherwise empty component on the root object that runs the window's build routine.
class HiddenMenuBehaviour : public engine::Component {
 public:
  bool WantsFrameCallbacks() const override { return false; }
};

class HiddenMenu {
 public:
  HiddenMenu() = delete;

  static constexpr std::string_view ROOT_NAME = "HiddenMenu";
  static constexpr std::string_view CANVAS_NAME = "HidenMenuCanvas";

  class HiddenWindow;

  // Hooks Initialize before the first scene loads (every build).
  static void InstallHooks(engine::Application& app);
  static void Initialize();

  // Creates the window on first use, then shows or hides it.
  static void SetVisibility(bool isVisible);
  static bool IsOpened();
  static engine::ui::Canvas* RootCanvas();
  static void SetRootCanvas(engine::ui::Canvas* canvas);
  static HiddenWindow* CurrentWindow();

  // The blocks the window builds from: the registration table, unless a test gave others.
  static std::vector<StaticExtension> Extensions();
  static void SetExtensions(std::vector<StaticExtension> extensions);
};

class HiddenMenu::HiddenWindow {
 public:
  static constexpr std::string_view NAME = "HiddenMenuWindow";
  static constexpr float rightScrollOffset = 25.0F;
  static constexpr float singleControllLineHeight = 70.0F;

  HiddenWindow(engine::ui::RectTransform* parent, int sortingOrder);

  void SetVisible(bool isVisible);
  bool IsVisible() const;

  // The window's parts, for tests and the blocks.
  engine::ui::RectTransform* ContentRoot() const { return _contentRoot.Get(); }
  engine::ui::RectTransform* Rows() const { return _rows.Get(); }
  bool Built() const { return _built; }

 private:
  engine::Task<void> Build();
  void FindBlocks();
  float BuildInformation(float h);
  float BuildRows(float h);
  float CallBlocks(float h);
  void SetProgress(float right);
  void SetContentHeight(float h);

  float _safeAreaTopOffset = 0.0F;
  engine::Ref<engine::ui::Canvas> _canvas;
  engine::Ref<engine::ui::RectTransform> _contentRoot;
  engine::Ref<engine::ui::RectTransform> _loadProgressRect;
  engine::Ref<engine::ui::ScrollRect> _scrollRect;
  engine::Ref<engine::ui::RectTransform> _rows;
  std::shared_ptr<CanvasConstructor> _constructor;
  std::vector<StaticExtension> _staticExtensions;
  bool _built = false;
};

}  // namespace tarn
