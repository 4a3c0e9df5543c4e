#pragma once

#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/render/RenderPipeline.h"
#include "game/scene/hud/IPanel.h"

namespace tarn::engine::ui {
class CanvasGroup;
class DropdownBase;
class Image;
class Slider;
class TextGraphic;
}  // namespace tarn::engine::ui

namespace tarn {

class Linker;
class SimpleTogglePart;
class SimpleToggleSettings;

// The settings screen and the only writer of the device's settings keys (none of them
// is synchronised with the cloud save). Every choice applies at once and is stored;
// when the component first starts in a scene it applies everything stored, so from
// then on the engine follows the store. A change counts as the player's (and is
// reported to analytics) only while the screen's canvas group is interactable and
// active, so the start-up apply reports nothing.
class SettingsController : public engine::Component, public IPanel {
 public:
  // The game's languages; the name is what the localisation package receives.
  enum class Languages {
    Russian = 0,
    English = 1,
    Arabic = 2,
    Dutch = 3,
    French = 4,
    German = 5,
    Italian = 6,
    Japanese = 7,
    Korean = 8,
    Polish = 9,
    Portuguese = 10,
    Spanish = 11,
    Turkish = 12,
    Ukrainian = 13,
  };
  static constexpr int LanguageCount = 14;
  static std::string_view LanguageName(Languages language);

  static constexpr std::string_view FpsKey = "FpsStatus";
  static constexpr int DefaultFpsIndex = 1;
  static constexpr int MenuMaxFps = 60;
  static constexpr int ReducedResolutionMemoryMb = 4096;
  static constexpr int ReducedResolutionIndex = 2;
  static constexpr int FullResolutionIndex = 3;

  // The other keys of the store (device-local).
  static constexpr std::string_view LanguageKey = "Language";
  static constexpr std::string_view GraphicKey = "Graphic";
  static constexpr std::string_view InputKey = "Input";
  static constexpr std::string_view ResolutionKey = "Resolution";
  static constexpr std::string_view AntialiasingKey = "Antialiasing";
  static constexpr std::string_view SoundKey = "SoundF";
  static constexpr std::string_view SensKey = "Sens";
  static constexpr std::string_view ViewDistKey = "ViewDist";
  static constexpr std::string_view BloomKey = "Bloom";
  // Read only: the menu music's volume, which this screen never writes.
  static constexpr std::string_view SoundMusicKey = "SoundMusicF";

  static constexpr int DefaultGraphicIndex = 1;
  static constexpr int DefaultInputIndex = 1;
  static constexpr int DefaultAntialiasingIndex = 1;
  static constexpr float DefaultSound = 1.0F;
  static constexpr int DefaultSens = 100;
  static constexpr int DefaultViewDist = 450;  // m
  static constexpr float DefaultSoundMusic = 0.4F;
  // Shadow distances of the two top graphics levels, and of the menu at any level.
  static constexpr float HighShadowDistance = 60.0F;    // m
  static constexpr float UltraShadowDistance = 100.0F;  // m
  static constexpr float MenuShadowDistance = 15.0F;    // m

  // ---- editor-set, in declaration order ----
  // The tabs (game, graphics, input) and their pages; page i belongs to tab i.
  std::vector<engine::Ref<SimpleTogglePart>> togglePart;
  std::vector<engine::Ref<engine::GameObject>> panelsSettings;
  std::vector<engine::Ref<SimpleToggleSettings>> graphicsToggle;
  std::vector<engine::Ref<SimpleToggleSettings>> resolutionToggle;
  std::vector<engine::Ref<SimpleToggleSettings>> antialiasingToggle;
  std::vector<engine::Ref<SimpleToggleSettings>> fpsToggle;
  engine::Ref<engine::ui::Image> checkmarkBloom;
  engine::Ref<engine::ui::Slider> distSlider;
  engine::Ref<engine::ui::TextGraphic> distText;
  // Entries in Languages order.
  engine::Ref<engine::ui::DropdownBase> languageDropdown;
  int _indexGraphic = 0;
  int _indexResolution = 0;
  int _indexAntialiasing = 0;
  int _indexFps = 0;
  int _viewDist = 0;  // m
  engine::Ref<engine::ui::Slider> soundSlider;
  engine::Ref<engine::ui::Slider> sensSlider;
  std::vector<engine::Ref<SimpleToggleSettings>> inputToggle;
  engine::Ref<engine::ui::TextGraphic> soundText;
  engine::Ref<engine::ui::TextGraphic> sensText;
  engine::Ref<engine::ui::CanvasGroup> settingsCanvasGroup;
  engine::Ref<engine::Volume> postProcess;
  // Every asset whose scale, multisampling and HDR the screen sets, so a later quality
  // switch finds the same values.
  std::vector<engine::RenderPipelineAssetPtr> renderPipelines;

  // ---- state ----
  int _maxLanguageIndex = 1;
  float _sound = 0.0F;
  float _soundMusic = 0.0F;
  int _sens = 0;
  int _indexLanguage = 0;
  int _indexInput = 0;
  bool _bloom = false;

  // Raised with every new view distance in metres; CameraDist listens while active.
  static engine::Event<int>& ChangeDistEvent();

  // The scene registry, or null.
  static tarn::Linker* Linker();

  // The menu's frame rate from the saved frame-rate choice: 60 unless 30 was chosen.
  static int GetSavedMenuTargetFps();
  // 30 for 0, 120 for 2, 60 for anything else.
  static int FpsIndexToTarget(int index);
  // 2 on a weak device; else 3 with more than 4095 MB of memory, else 2.
  static int GetDefaultResolutionIndex();
  // The device's language as a game language; without `extended`, Russian or English.
  static int GetLanguageFromSystem(bool extended);

  void StatusSettings(bool open);

  // Bound to the controls.
  void ChangeGraphicQuality(SimpleToggleSettings* toggle);
  void ChangeFPS(SimpleToggleSettings* toggle);
  void ChangeInput(SimpleToggleSettings* toggle);
  void ChangeRenderScale(SimpleToggleSettings* toggle);
  void ChangeAntialiasing(SimpleToggleSettings* toggle);
  void ChangeLanguage(int index);
  void ChangeSound();
  void ChangeSens();
  void ChangeViewDist();
  void ChangeBloom();
  void ChangePart(std::string_view name);

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  struct Statics {
    engine::Event<int> changeDist;
  };

  // The canvas group is interactable and active.
  bool IsPlayerChange() const;
  // Reads an index setting, replacing one outside its toggle group by `fallback`
  // (stored when `storeFallback`).
  static int ReadIndex(std::string_view key, int defaultValue, std::size_t count, int fallback,
                       bool storeFallback);

  void ApplyGraphic(int index);
  void ApplyFps(int index);
  void ApplyInput(int index);
  void ApplyRenderScale(int index);
  void ApplyAntialiasing(int index);
  void ApplyBloom();
};

}  // namespace tarn
