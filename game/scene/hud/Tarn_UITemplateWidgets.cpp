/*
 * Loads stored settings into the options controls and writes the player's changes back, then
 * raises one shared event so that listeners can read them again. The controller and graphics
 * buttons tint themselves by comparing their own choice with the current one: the first on enable
 * and on a click, the second each frame. The pop-up and the fade run as coroutines that time their
 * own end. The manager, the pop-up and the event sit in one statics block, so callers reach them
 * without a scene reference.
 */
#include "game/scene/hud/Tarn_UITemplateWidgets.h"

#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/device/Device.h"
#include "engine/math/Math.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventData.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/scene/world/Tarn_ShowroomCamera.h"
#include "game/vehicle/Kestro.h"

namespace tarn {

namespace {

// Both references are caches that the Instance() methods fill on first use. The event lives here
// rather than on the manager, so subscribing needs no manager in the scene.
struct TemplateWidgetStatics {
  engine::Ref<Tarn_UIOptionsManager> options;
  engine::Ref<Tarn_UIInfoDisplayer> info;
  engine::Event<> optionsChanged;
};

TemplateWidgetStatics& Statics() { return engine::Statics<TemplateWidgetStatics>(); }

// An unassigned object is skipped, so a scene may carry only some of the pop-up panels.
void Show(const engine::Ref<engine::GameObject>& go, bool shown) {
  if (engine::GameObject* g = go.Get()) g->SetActive(shown);
}

}  // namespace

// ---- options ----

Tarn_UIOptionsManager* Tarn_UIOptionsManager::Instance() {
  TemplateWidgetStatics& s = Statics();
  // An empty cache is searched again on the next call, so a manager that appears later is still
  // found.
  if (!s.options) s.options = engine::FindObjectOfType<Tarn_UIOptionsManager>(true);
  return s.options.Get();
}

engine::Event<>& Tarn_UIOptionsManager::OnOptionsChanged() { return Statics().optionsChanged; }

void Tarn_UIOptionsManager::OnEnable() {
  const int level = engine::QualitySettings::GetQualityLevel();
  // Levels 0, 1 and 2 pick a toggle; another level, say 3, leaves marked null and the toggles as
  // they were.
  const engine::Ref<engine::ui::Toggle>* marked = level == 0   ? &low
                                                  : level == 1 ? &med
                                                  : level == 2 ? &high
                                                               : nullptr;
  if (marked != nullptr)
    if (engine::ui::Toggle* t = marked->Get()) t->SetIsOn(true);
  // With nothing stored the slider takes the default, here 300 m.
  if (engine::ui::Slider* s = drawDistance.Get())
    s->SetValue(engine::PlayerPrefs::GetFloat(DrawDistanceKey, DefaultDrawDistance));
  if (engine::ui::Slider* s = masterVolume.Get())
    s->SetValue(engine::PlayerPrefs::GetFloat(MasterVolumeKey, DefaultMasterVolume));
  if (engine::ui::Slider* s = musicVolume.Get())
    s->SetValue(engine::PlayerPrefs::GetFloat(MusicVolumeKey, DefaultMusicVolume));
}

void Tarn_UIOptionsManager::SetDrawDistance() {
  if (const engine::ui::Slider* s = drawDistance.Get())
    engine::PlayerPrefs::SetFloat(DrawDistanceKey, s->value());
  // Raised after the value is stored, so a listener that reads the preference gets the new one. It
  // goes out even when no slider is assigned.
  OnOptionsChanged().Invoke();
}

void Tarn_UIOptionsManager::SetMasterVolume() {
  if (const engine::ui::Slider* s = masterVolume.Get())
    engine::PlayerPrefs::SetFloat(MasterVolumeKey, s->value());
  OnOptionsChanged().Invoke();
}

void Tarn_UIOptionsManager::SetMusicVolume() {
  if (const engine::ui::Slider* s = musicVolume.Get())
    engine::PlayerPrefs::SetFloat(MusicVolumeKey, s->value());
  OnOptionsChanged().Invoke();
}

void Tarn_UIOptionsManager::SetQuality(const engine::ui::Toggle& toggle) {
  // The choice rests on the object's exact name, so renaming a toggle in the scene cuts it off:
  // another name leaves the level alone but still raises the event.
  const std::string& name = toggle.gameObject()->name();
  if (name == "Low") engine::QualitySettings::SetQualityLevel(0);
  if (name == "Medium") engine::QualitySettings::SetQualityLevel(1);
  if (name == "High") engine::QualitySettings::SetQualityLevel(2);
  OnOptionsChanged().Invoke();
}

void Tarn_UIOptionsManager::QuitGame() { engine::Application::Require().Quit(); }

// ---- controller type ----

void Tarn_UIController_Type::Awake() {
  if (auto* button = GetComponent<engine::ui::Button>()) button->onClick.AddListener([this] { OnClick(); });
}

void Tarn_UIController_Type::OnEnable() { Check(); }

void Tarn_UIController_Type::OnClick() {
  // Indexed by the number of ControllerType, so the order must follow that enum: keypad (0) gives
  // TouchScreen, accelerometer (1) gives Gyro.
  static constexpr MobileController kTypes[] = {MobileController::TouchScreen, MobileController::Gyro,
                                                MobileController::SteeringWheel, MobileController::Joystick};
  Kestro::SetMobileController(kTypes[static_cast<int>(_controllerType)]);
  engine::PlayerPrefs::SetInt(ControllerTypeKey, _controllerType == ControllerType::accelerometer ? 1 : 0);
  // The choice is stored by now, so Check() on the buttons found reads the new value and the old
  // choice loses its tint.
  for (Tarn_UIController_Type* button : engine::FindObjectsOfType<Tarn_UIController_Type>()) button->Check();
}

void Tarn_UIController_Type::Check() {
  // A missing key is written as 0, which makes keypad the choice before the first click.
  if (!engine::PlayerPrefs::HasKey(ControllerTypeKey)) engine::PlayerPrefs::SetInt(ControllerTypeKey, 0);
  const int stored = engine::PlayerPrefs::GetInt(ControllerTypeKey);
  const bool selected = (stored == 0 && _controllerType == ControllerType::keypad) ||
                        (stored == 1 && _controllerType == ControllerType::accelerometer);
  if (engine::ui::Image* image = sprite.Get()) image->SetColor(selected ? TarnSelectedTint : defCol);
}

// ---- graphics level ----

void Tarn_UIGraphicsButton::Awake() {
  // A button assigned beforehand wins; the lookup on the same object only fills an empty
  // reference.
  if (!button) button = GetComponent<engine::ui::Button>();
  if (engine::ui::Button* b = button.Get()) b->onClick.AddListener([this] { OnClick(); });
}

void Tarn_UIGraphicsButton::OnClick() {
  engine::QualitySettings::SetQualityLevel(static_cast<int>(_graphicsLevel));
}

// Polls the level instead of relying on its own click, so a change made elsewhere, such as by the
// options toggles, moves the tint too.
void Tarn_UIGraphicsButton::Update() {
  engine::ui::Button* b = button.Get();
  engine::ui::Image* image = b != nullptr ? b->GetComponent<engine::ui::Image>() : nullptr;
  if (image == nullptr) return;
  const bool current = engine::QualitySettings::GetQualityLevel() == static_cast<int>(_graphicsLevel);
  image->SetColor(current ? TarnSelectedTint : defButtonColor);
}

// ---- info pop-up ----

Tarn_UIInfoDisplayer* Tarn_UIInfoDisplayer::Instance() {
  TemplateWidgetStatics& s = Statics();
  if (!s.info) s.info = engine::FindObjectOfType<Tarn_UIInfoDisplayer>(true);
  return s.info.Get();
}

void Tarn_UIInfoDisplayer::ShowInfo(const std::string& title, const std::string& description, InfoType type) {
  infoType = type;
  auto describe = [&](const engine::Ref<engine::ui::RichText>& text) {
    if (engine::ui::RichText* t = text.Get()) t->SetText(description);
  };
  switch (type) {
    case InfoType::NotEnoughMoney:
      Show(notEnoughMoney, true);
      describe(notEnoughMoneyDescText);
      break;
    case InfoType::Rewarded:
      Show(reward, true);
      describe(rewardDescText);
      break;
    case InfoType::Info:
      Show(info, true);
      describe(infoDescText);
      break;
  }
  // Restarts the wait. With messages at 0 s and 2 s, the first timer would close the second
  // message after 1 s; restarted, it closes at 5 s.
  if (closing_) engine::StopCoroutine(*this, closing_);
  if (isActiveAndEnabled()) closing_ = engine::StartCoroutine(*this, CloseInfoDelayed());
}

engine::Task<> Tarn_UIInfoDisplayer::CloseInfoDelayed() {
  co_await engine::WaitForSeconds(ShowTime);
  // All three are hidden because messages of different types within one wait may have opened more
  // than one panel.
  Show(notEnoughMoney, false);
  Show(reward, false);
  Show(info, false);
  // Cleared so that the next ShowInfo() has no finished coroutine to stop.
  closing_ = {};
}

// ---- fade ----

void Tarn_UIFade::OnEnable() {
  // Set here at once, because Fade() waits a frame before its first step.
  if (engine::ui::CanvasGroup* group = canvasGroup.Get()) group->SetAlpha(0.0f);
  engine::StartCoroutine(*this, Fade());
}

engine::Task<> Tarn_UIFade::Fade() {
  float elapsed = 0.0f;
  while (elapsed < FadeTime) {
    co_await engine::NextFrame();
    elapsed += engine::Time::deltaTime();
    // Each frame covers a share of what is left: at 0.02 s per frame the share is 0.1, so alpha
    // goes 0, 0.1, 0.19. The clamp keeps a frame longer than 0.2 s from overshooting 1.
    if (engine::ui::CanvasGroup* group = canvasGroup.Get())
      group->SetAlpha(group->alpha() +
                      (1.0f - group->alpha()) * engine::Clamp01(FadeRate * engine::Time::deltaTime()));
  }
  // The steps above only approach 1, so the last sliver is set outright.
  if (engine::ui::CanvasGroup* group = canvasGroup.Get()) group->SetAlpha(1.0f);
}

// ---- drag panel ----

void Tarn_UIMobileDrag::Awake() { showroomCamera = engine::FindObjectOfType<Tarn_ShowroomCamera>(true); }

void Tarn_UIMobileDrag::OnDrag(engine::ui::PointerEventData& eventData) {
  if (Tarn_ShowroomCamera* orbit = showroomCamera.Get()) orbit->OnDrag(eventData);
}

}  // namespace tarn
