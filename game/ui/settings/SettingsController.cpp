/*
 * Loads the player's settings from the preference store, applies them to the engine and the game,
 * and writes changes back. Start reads the stored values into the index and value fields first,
 * then runs the same Apply and Change methods that the controls use, so both paths have the same
 * effects. Those methods update the field, the engine state and the stored key together, and
 * report to analytics only when IsPlayerChange holds. Handlers bound to toggles check the toggle
 * first and pass its index on.
 */
#include "game/ui/settings/SettingsController.h"

#include <algorithm>
#include <array>
#include <string>

#include "engine/audio/AudioListener.h"
#include "engine/camera/Camera.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/device/Device.h"
#include "engine/localization/Localization.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/text/EnumNames.h"
#include "engine/text/Format.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/base/AnalyticsEnums.h"
#include "game/core/boot/Loading.h"
#include "game/core/boot/LowMemoryTextureLimit.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/remote/analytics/FirebaseAnalytic.h"
#include "game/scene/hud/MainUIController.h"
#include "game/scene/run/Linker.h"
#include "game/ui/settings/SimpleToggleSettings.h"
#include "game/vehicle/Kestro.h"
#include "game/vehicle/Kestro_Settings.h"

namespace tarn {

namespace {

using engine::PlayerPrefs;

constexpr std::array<float, 4> kRenderScales{0.4F, 0.6F, 0.8F, 1.0F};
// The last two choices both give 4 samples, so index 3 differs from index 2 only in the stored
// value and the marked toggle.
constexpr std::array<int, 4> kMsaaSamples{1, 2, 4, 4};
constexpr std::array<MobileController, 4> kControllers{MobileController::Gyro, MobileController::TouchScreen,
                                                       MobileController::Joystick,
                                                       MobileController::SteeringWheel};

// A row's entry; index i of a table with four entries, the nearest end for others.
template <class T, std::size_t N>
T Entry(const std::array<T, N>& table, int index) {
  return table[static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(N) - 1))];
}

SimpleToggleSettings* ToggleAt(const std::vector<engine::Ref<SimpleToggleSettings>>& row, int index) {
  // An index outside the row gives null, which lets MarkAt ignore it instead of reading past the
  // vector.
  if (index < 0 || index >= static_cast<int>(row.size())) return nullptr;
  return row[static_cast<std::size_t>(index)].Get();
}

void ClearRow(const std::vector<engine::Ref<SimpleToggleSettings>>& row) {
  // Rows work as radio groups: the whole row is cleared before one toggle is marked, and empty
  // references are skipped.
  for (const auto& ref : row)
    if (SimpleToggleSettings* toggle = ref.Get()) toggle->OffCheckmark();
}

void MarkAt(const std::vector<engine::Ref<SimpleToggleSettings>>& row, int index) {
  if (SimpleToggleSettings* toggle = ToggleAt(row, index)) toggle->OnCheckMark();
}

void SendFirstSession(FirstSessionEventType type) { FirebaseAnalytic::FirstSessionEvent(type); }

// A control bound without its toggle is an authoring slip: say so and change nothing.
bool HasToggle(const SimpleToggleSettings* toggle, const char* operation) {
  if (toggle != nullptr) return true;
  engine::Debug::LogWarning(std::string("[Settings] ") + operation + " without a toggle: nothing changes");
  return false;
}

}  // namespace

std::string_view SettingsController::LanguageName(Languages language) {
  // ChangeLanguage hands these names to Localization to pick the language, so changing a spelling
  // changes which language is asked for.
  static constexpr engine::EnumName<Languages> kNames[] = {
      {Languages::Russian, "Russian"}, {Languages::English, "English"},       {Languages::Arabic, "Arabic"},
      {Languages::Dutch, "Dutch"},     {Languages::French, "French"},         {Languages::German, "German"},
      {Languages::Italian, "Italian"}, {Languages::Japanese, "Japanese"},     {Languages::Korean, "Korean"},
      {Languages::Polish, "Polish"},   {Languages::Portuguese, "Portuguese"}, {Languages::Spanish, "Spanish"},
      {Languages::Turkish, "Turkish"}, {Languages::Ukrainian, "Ukrainian"},
  };
  return engine::EnumNameOr(language, kNames, "English");
}

// The event lives in the application's statics and not in a controller, so a CameraDist can
// subscribe before or without any settings screen.
engine::Event<int>& SettingsController::ChangeDistEvent() { return engine::Statics<Statics>().changeDist; }

tarn::Linker* SettingsController::Linker() { return tarn::Linker::Instance(); }

int SettingsController::GetSavedMenuTargetFps() {
  // Only index 0 gives 30; other indices use the menu's maximum, because the menu does not run
  // above it even when 120 was chosen.
  return PlayerPrefs::GetInt(FpsKey, DefaultFpsIndex) != 0 ? MenuMaxFps : 30;
}

int SettingsController::FpsIndexToTarget(int index) {
  switch (index) {
    case 0:
      return 30;
    case 2:
      return 120;
    // Index 1 and any index outside the group give 60.
    default:
      return 60;
  }
}

int SettingsController::GetDefaultResolutionIndex() {
  // A device flagged as low gets the reduced resolution whatever memory it reports.
  if (AdditionalParamsService::LowDevice()) return ReducedResolutionIndex;
  // Comparing against the limit minus one includes the limit itself: exactly
  // ReducedResolutionMemoryMb megabytes already gets full resolution.
  return engine::SystemInfo::systemMemorySize() > ReducedResolutionMemoryMb - 1 ? FullResolutionIndex
                                                                                : ReducedResolutionIndex;
}

int SettingsController::GetLanguageFromSystem(bool extended) {
  using engine::SystemLanguage;
  const SystemLanguage system = engine::SystemInfo::systemLanguage();
  auto as = [](Languages language) { return static_cast<int>(language); };
  // The short form tells only Russian from everything else, which becomes English.
  if (!extended) return as(system == SystemLanguage::Russian ? Languages::Russian : Languages::English);
  switch (system) {
    case SystemLanguage::Arabic:
      return as(Languages::Arabic);
    case SystemLanguage::Dutch:
      return as(Languages::Dutch);
    case SystemLanguage::French:
      return as(Languages::French);
    case SystemLanguage::German:
      return as(Languages::German);
    case SystemLanguage::Italian:
      return as(Languages::Italian);
    case SystemLanguage::Japanese:
      return as(Languages::Japanese);
    case SystemLanguage::Korean:
      return as(Languages::Korean);
    case SystemLanguage::Polish:
      return as(Languages::Polish);
    case SystemLanguage::Portuguese:
      return as(Languages::Portuguese);
    case SystemLanguage::Russian:
      return as(Languages::Russian);
    case SystemLanguage::Spanish:
      return as(Languages::Spanish);
    case SystemLanguage::Turkish:
      return as(Languages::Turkish);
    case SystemLanguage::Ukrainian:
      return as(Languages::Ukrainian);
    // A system language without an entry here falls back to English.
    default:
      return as(Languages::English);
  }
}

// ---- life ----

void SettingsController::Awake() { MainUIController::Register(this); }

// Takes back the registration made in Awake, so MainUIController is not left holding a destroyed
// controller.
void SettingsController::OnDestroy() { MainUIController::Unregister(this); }

int SettingsController::ReadIndex(std::string_view key, int defaultValue, std::size_t count, int fallback,
                                  bool storeFallback) {
  // The default passes through the same range check as a stored value. In a row of four, a stored
  // 5 is refused and the fallback is returned; an empty row refuses every index and also gives the
  // fallback, so the result can lie outside the row.
  const int stored = PlayerPrefs::GetInt(key, defaultValue);
  // A negative index is as far outside the group as one beyond it.
  if (stored >= 0 && stored < static_cast<int>(count)) return stored;
  engine::Debug::LogWarning("[Settings] " + std::string(key) + " " + std::to_string(stored) +
                            " is not one of its " + std::to_string(count) +
                            " choices: " + std::to_string(fallback) + " is used");
  // With storeFallback the bad value is replaced at once and the warning does not return at the
  // next start; without it the caller has to store the index.
  if (storeFallback) PlayerPrefs::SetInt(key, fallback);
  return fallback;
}

void SettingsController::Start() {
  // Must be set before the language is clamped here and in ChangeLanguage, as both use it as the
  // upper bound.
  _maxLanguageIndex = LanguageCount - 1;
  // The system language counts only while no choice is stored. Start stores the resulting index
  // through ChangeLanguage, so a later change of the system language has no effect.
  const int language =
      PlayerPrefs::HasKey(LanguageKey) ? PlayerPrefs::GetInt(LanguageKey) : GetLanguageFromSystem(true);
  _indexLanguage = std::clamp(language, 0, _maxLanguageIndex);
  if (engine::ui::DropdownBase* dropdown = languageDropdown.Get())
    dropdown->SetValueWithoutNotify(_indexLanguage);

  _indexGraphic =
      ReadIndex(GraphicKey, DefaultGraphicIndex, graphicsToggle.size(), DefaultGraphicIndex, true);
  _indexFps = ReadIndex(FpsKey, DefaultFpsIndex, fpsToggle.size(), DefaultFpsIndex, true);
  // Stored by the apply below.
  _indexInput = ReadIndex(InputKey, DefaultInputIndex, inputToggle.size(), DefaultInputIndex, false);
  // The default depends on the device, but a stored index outside the row falls back to full
  // resolution on any device.
  _indexResolution = ReadIndex(ResolutionKey, GetDefaultResolutionIndex(), resolutionToggle.size(),
                               FullResolutionIndex, true);
  _indexAntialiasing =
      ReadIndex(AntialiasingKey, AdditionalParamsService::LowDevice() ? 0 : DefaultAntialiasingIndex,
                antialiasingToggle.size(), DefaultAntialiasingIndex, true);

  // Unlike the indices, these values are taken from the store without a range check.
  _sound = PlayerPrefs::GetFloat(SoundKey, DefaultSound);
  _sens = PlayerPrefs::GetInt(SensKey, DefaultSens);
  _viewDist = PlayerPrefs::GetInt(ViewDistKey, DefaultViewDist);
  _bloom = PlayerPrefs::GetInt(BloomKey, 0) != 0;
  _soundMusic = PlayerPrefs::GetFloat(SoundMusicKey, DefaultSoundMusic);

  // The sliders show the stored values without running their handlers, which would
  // write keys nobody chose.
  if (engine::ui::Slider* slider = distSlider.Get())
    slider->SetValueWithoutNotify(static_cast<float>(_viewDist));
  if (engine::ui::TextGraphic* text = distText.Get()) text->SetText(std::to_string(_viewDist));
  if (engine::ui::Slider* slider = soundSlider.Get()) slider->SetValueWithoutNotify(_sound);
  if (engine::ui::TextGraphic* text = soundText.Get()) text->SetText(engine::FormatCustom(_sound, "0.0"));
  if (engine::ui::Slider* slider = sensSlider.Get()) slider->SetValueWithoutNotify(static_cast<float>(_sens));
  if (engine::ui::TextGraphic* text = sensText.Get()) text->SetText(std::to_string(_sens));
  // Volume and sensitivity take effect now, unwritten: otherwise a saved volume would
  // only come back once the player moved its slider again.
  engine::AudioListener::SetVolume(_sound);
  if (Kestro_Settings* settings = Kestro_Settings::Instance()) settings->sensCamera = _sens;

  // The resolution and antialiasing indices must be loaded by now, because ApplyGraphic applies
  // both and marks their rows.
  ApplyGraphic(_indexGraphic);
  ChangeLanguage(_indexLanguage);
  ApplyFps(_indexFps);
  ApplyInput(_indexInput);
  // Reads the distance back from the slider when there is one, sends it to the subscribed cameras
  // and stores it. The label set above as a bare number gets its " m" here.
  ChangeViewDist();
  // The Apply methods clear their own row without marking it, so the marks come after them. The
  // resolution and antialiasing rows were already marked by ApplyGraphic.
  MarkAt(graphicsToggle, _indexGraphic);
  MarkAt(fpsToggle, _indexFps);
  MarkAt(inputToggle, _indexInput);

  if (engine::ui::Image* checkmark = checkmarkBloom.Get()) checkmark->SetEnabled(_bloom);
  // ChangeBloom would flip the loaded value, so only the applying half is called.
  ApplyBloom();
  // The calls above only set keys; this one writes them out together.
  PlayerPrefs::Save();
}

// Tells a player's change from the applies made by Start: the settings group has to be open, that
// is interactable and active in the hierarchy. Without a group nothing counts as a player's
// change, and those analytics events are not sent.
bool SettingsController::IsPlayerChange() const {
  const engine::ui::CanvasGroup* group = settingsCanvasGroup.Get();
  return group != nullptr && group->interactable() && group->gameObject()->activeInHierarchy();
}

// ---- open and close ----

void SettingsController::StatusSettings(bool open) {
  SendFirstSession(open ? FirstSessionEventType::SettingsOpen : FirstSessionEventType::SettingsClose);
  if (engine::ui::CanvasGroup* group = settingsCanvasGroup.Get()) {
    // All four are switched together, because IsPlayerChange reads two of them to decide whether
    // the screen is open.
    group->SetAlpha(open ? 1.0F : 0.0F);
    group->SetInteractable(open);
    group->SetBlocksRaycasts(open);
    group->gameObject()->SetActive(open);
  }
  if (open) return;
  tarn::Linker* linker = Linker();
  // Closing is passed on to the main UI; when there is no linker or no main UI, the group is still
  // hidden.
  if (MainUIController* mainUi = linker != nullptr ? linker->MainUIController.Get() : nullptr)
    mainUi->CloseSettings();
}

// ---- graphics ----

void SettingsController::ChangeGraphicQuality(SimpleToggleSettings* toggle) {
  if (HasToggle(toggle, "ChangeGraphicQuality")) ApplyGraphic(toggle->index);
}

void SettingsController::ApplyGraphic(int index) {
  // Sent even when the chosen level is the current one, unlike the resolution and antialiasing
  // events, which require a different index.
  if (IsPlayerChange()) SendFirstSession(FirstSessionEventType::SettingsChangeGraphics);
  ClearRow(graphicsToggle);
  // Has to come before the current pipeline is fetched below, or the shadow distance could land on
  // the asset of the previous level.
  engine::QualitySettings::SetQualityLevel(index, true);
  LowMemoryTextureLimit::Apply();

  _indexGraphic = index;
  // The level may switch the pipeline asset; the new one gets the same scale and
  // multisampling.
  ApplyRenderScale(_indexResolution);
  ApplyAntialiasing(_indexAntialiasing);
  // The two calls above cleared these rows, so their marks have to be put back.
  MarkAt(resolutionToggle, _indexResolution);
  MarkAt(antialiasingToggle, _indexAntialiasing);

  Kestro_Settings* settings = Kestro_Settings::Instance();
  const engine::RenderPipelineAssetPtr pipeline = engine::GraphicsSettings::currentRenderPipeline();
  // Car effects go with the two upper levels, from index 2 on.
  if (settings != nullptr) settings->effectsCar = index >= 2;
  // Index 2 takes the high distance and anything above it the ultra one; lower levels leave the
  // asset's shadow distance as it is.
  if (pipeline != nullptr && index >= 2)
    pipeline->shadowDistance = index == 2 ? HighShadowDistance : UltraShadowDistance;
  // Comes after the level's own distance so that the menu's value wins there at any level.
  if (pipeline != nullptr && Loading::IsMainMenu()) pipeline->shadowDistance = MenuShadowDistance;

  PlayerPrefs::SetInt(GraphicKey, index);
}

void SettingsController::ChangeRenderScale(SimpleToggleSettings* toggle) {
  if (HasToggle(toggle, "ChangeRenderScale")) ApplyRenderScale(toggle->index);
}

void SettingsController::ApplyRenderScale(int index) {
  // ApplyGraphic passes the index already held, so applying the scale again after a change of
  // level is not reported as a change of resolution.
  if (IsPlayerChange() && index != _indexResolution)
    SendFirstSession(FirstSessionEventType::SettingsChangeResolution);
  ClearRow(resolutionToggle);
  _indexResolution = index;
  // Written to all listed assets and not just the active one, so a later switch of level finds the
  // same scale. Index 1 gives 0.6, and an index beyond the table takes the nearest end.
  for (const auto& asset : renderPipelines)
    if (asset != nullptr) asset->renderScale = Entry(kRenderScales, index);
  PlayerPrefs::SetInt(ResolutionKey, index);
}

void SettingsController::ChangeAntialiasing(SimpleToggleSettings* toggle) {
  if (HasToggle(toggle, "ChangeAntialiasing")) ApplyAntialiasing(toggle->index);
}

void SettingsController::ApplyAntialiasing(int index) {
  // The comparison must run before the field is overwritten below, otherwise no change would ever
  // be seen.
  if (IsPlayerChange() && index != _indexAntialiasing)
    SendFirstSession(FirstSessionEventType::SettingsChangeAntialiasing);
  ClearRow(antialiasingToggle);
  _indexAntialiasing = index;
  // Index 1 sets 2 samples on each listed asset; index 0 sets 1, which means no multisampling.
  for (const auto& asset : renderPipelines)
    if (asset != nullptr) asset->msaaSampleCount = Entry(kMsaaSamples, index);
  PlayerPrefs::SetInt(AntialiasingKey, index);
}

// ---- frame rate and controls ----

void SettingsController::ChangeFPS(SimpleToggleSettings* toggle) {
  if (HasToggle(toggle, "ChangeFPS")) ApplyFps(toggle->index);
}

void SettingsController::ApplyFps(int index) {
  if (IsPlayerChange()) SendFirstSession(FirstSessionEventType::SettingsChangeFPS);
  ClearRow(fpsToggle);
  _indexFps = index;
  int target = FpsIndexToTarget(index);
  // The cap limits only the rate set now. The chosen index is stored uncapped, so 120 remains the
  // player's choice while the menu runs slower.
  if (Loading::IsMainMenu()) target = std::min(target, MenuMaxFps);
  engine::Application::Require().targetFrameRate = target;
  PlayerPrefs::SetInt(FpsKey, index);
}

void SettingsController::ChangeInput(SimpleToggleSettings* toggle) {
  if (HasToggle(toggle, "ChangeInput")) ApplyInput(toggle->index);
}

void SettingsController::ApplyInput(int index) {
  if (IsPlayerChange()) SendFirstSession(FirstSessionEventType::SettingsChangeInput);
  ClearRow(inputToggle);
  _indexInput = index;
  // An index outside the four controllers selects the touch screen instead of the nearest entry.
  // The index itself is stored as given, and ReadIndex checks it against the toggle row at the
  // next start.
  Kestro::SetMobileController(index >= 0 && index < static_cast<int>(kControllers.size())
                                  ? kControllers[static_cast<std::size_t>(index)]
                                  : MobileController::TouchScreen);
  PlayerPrefs::SetInt(InputKey, index);
}

// ---- language ----

void SettingsController::ChangeLanguage(int index) {
  if (IsPlayerChange()) SendFirstSession(FirstSessionEventType::SettingsChangeLanguage);
  // The clamped index is what gets applied and stored, so the cast to Languages stays within the
  // known range.
  _indexLanguage = std::clamp(index, 0, _maxLanguageIndex);
  engine::Localization::SetCurrentLanguage(LanguageName(static_cast<Languages>(_indexLanguage)));
  PlayerPrefs::SetInt(LanguageKey, _indexLanguage);
}

// ---- sliders ----

void SettingsController::ChangeSound() {
  // Without a slider the value already held is shown, applied and stored again.
  if (engine::ui::Slider* slider = soundSlider.Get()) _sound = slider->value();
  if (engine::ui::TextGraphic* text = soundText.Get()) text->SetText(engine::FormatCustom(_sound, "0.0"));
  engine::AudioListener::SetVolume(_sound);
  PlayerPrefs::SetFloat(SoundKey, _sound);
}

void SettingsController::ChangeSens() {
  const engine::ui::Slider* slider = sensSlider.Get();
  const float value = slider != nullptr ? slider->value() : static_cast<float>(_sens);
  // The fraction is cut off for the camera and the store, while the label is made from the uncut
  // slider value: 42.7 is stored as 42.
  _sens = static_cast<int>(value);
  if (engine::ui::TextGraphic* text = sensText.Get()) text->SetText(engine::ToStringShortest(value));
  if (Kestro_Settings* settings = Kestro_Settings::Instance()) settings->sensCamera = _sens;
  PlayerPrefs::SetInt(SensKey, _sens);
}

void SettingsController::ChangeViewDist() {
  if (const engine::ui::Slider* slider = distSlider.Get()) _viewDist = static_cast<int>(slider->value());
  if (engine::ui::TextGraphic* text = distText.Get()) text->SetText(std::to_string(_viewDist) + " m");
  // Reaches each enabled CameraDist, which culls its layers at this distance. One enabled later
  // reads the key stored below instead.
  ChangeDistEvent().Invoke(_viewDist);
  PlayerPrefs::SetInt(ViewDistKey, _viewDist);
}

// ---- bloom and tabs ----

void SettingsController::ChangeBloom() {
  if (IsPlayerChange()) SendFirstSession(FirstSessionEventType::SettingsChangeBloom);
  // Flips the held value and does not read the control, so each call is one press, and calling it
  // just to refresh would turn bloom the other way.
  _bloom = !_bloom;
  if (engine::ui::Image* checkmark = checkmarkBloom.Get()) checkmark->SetEnabled(_bloom);
  PlayerPrefs::SetInt(BloomKey, _bloom ? 1 : 0);
  ApplyBloom();
}

void SettingsController::ApplyBloom() {
  // Bloom is switched in three places: HDR on the listed pipeline assets, the post-processing
  // volume's object, and post-processing on the main camera. Only the camera that is main at this
  // moment is reached, so one that becomes main later needs another call.
  for (const auto& asset : renderPipelines)
    if (asset != nullptr) asset->supportsHDR = _bloom;
  if (engine::Volume* volume = postProcess.Get()) volume->gameObject()->SetActive(_bloom);
  engine::Camera* camera = engine::Camera::main();
  auto* data = camera != nullptr ? camera->GetComponent<engine::UniversalAdditionalCameraData>() : nullptr;
  if (data != nullptr) data->SetRenderPostProcessing(_bloom);
}

void SettingsController::ChangePart(std::string_view name) {
  SendFirstSession(FirstSessionEventType::SettingsTogglePanels);
  // All tabs and pages are switched off first, so at most one page is left showing. The inner size
  // check allows fewer pages than tabs.
  for (std::size_t i = 0; i < togglePart.size(); ++i) {
    if (SimpleTogglePart* tab = togglePart[i].Get()) tab->OffCheckmark();
    if (i < panelsSettings.size())
      if (engine::GameObject* page = panelsSettings[i].Get()) page->SetActive(false);
  }
  // The page order is fixed by these indices: Game, Graphics, Input. An unknown name keeps -1 and
  // leaves the pages just switched off hidden.
  int shown = -1;
  if (name == "Game") shown = 0;
  if (name == "Graphics") shown = 1;
  if (name == "Input") shown = 2;
  if (shown >= 0 && shown < static_cast<int>(panelsSettings.size()))
    if (engine::GameObject* page = panelsSettings[static_cast<std::size_t>(shown)].Get())
      page->SetActive(true);
}

}  // namespace tarn
