/*
 * Shows a short-lived score line beside the car for each near miss and plays a sound with it.
 * Activate builds a fixed pool of hidden text copies from the one text found below the object. A
 * near-miss event then picks a side and reaches DisplayScore, which takes the next slot, writes
 * the line and restarts the timer. LateUpdate turns the shared index and timer into each slot's
 * alpha, so a slot becomes visible there and not in DisplayScore.
 */
#include "game/scene/hud/Tarn_UIDynamicScoreDisplayer.h"

#include <charconv>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/device/Random.h"
#include "engine/json/JsonUtility.h"
#include "engine/localization/Localization.h"
#include "engine/math/Math.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/scene/run/Tarn_PlayerHandler.h"
#include "game/scene/run/Tarn_TarnrunnerProperties.h"
#include "game/scene/world/Tarn_CreateAudioSource.h"

namespace tarn {

namespace {

// The fade takes a fraction of what is left each frame and so only creeps towards 0; at or below
// this alpha a slot counts as gone and its object is switched off.
constexpr float kInvisibleAlpha = 0.01F;

// A text's place under its parent: an interface rectangle places it by its anchored
// position, which drives the transform's own.
glm::vec3 LocalPlace(const engine::Component& c) {
  if (const auto* rect = c.gameObject()->GetComponent<engine::ui::RectTransform>())
    return rect->anchoredPosition3D();
  return c.transform()->localPosition();
}

void SetLocalPlace(engine::Component& c, const glm::vec3& place) {
  if (auto* rect = c.gameObject()->GetComponent<engine::ui::RectTransform>()) {
    rect->SetAnchoredPosition3D(place);
  } else {
    c.transform()->SetLocalPosition(place);
  }
}

// A pool slot: the template's look, its own object, transparent and hidden.
engine::ui::WorldText* CopyOf(const engine::ui::WorldText& model, engine::Transform* parent, int slot) {
  engine::GameObject* go =
      engine::ui::CreateUIObject(model.gameObject()->name() + " " + std::to_string(slot));
  go->transform()->SetParent(parent, false);
  go->transform()->SetLocalRotation(model.transform()->localRotation());
  go->transform()->SetLocalScale(model.transform()->localScale());
  if (const auto* from = model.gameObject()->GetComponent<engine::ui::RectTransform>())
    go->GetComponent<engine::ui::RectTransform>()->SetSizeDelta(from->sizeDelta());
  auto* text = go->AddComponent<engine::ui::WorldText>();
  SetLocalPlace(*text, LocalPlace(model));
  text->SetFont(model.font());
  text->SetFontSize(model.fontSize());
  text->SetRichText(model.richText());
  text->SetEnableWordWrapping(model.enableWordWrapping());
  text->SetRaycastTarget(false);
  // Room for the longest line of a near miss, made with the pool rather than at the
  // first near miss each slot shows.
  text->Reserve(Tarn_UIDynamicScoreDisplayer::LineRoom);
  engine::Color color = model.color();
  color.a = 0.0F;
  text->SetColor(color);
  go->SetActive(false);
  return text;
}

}  // namespace

// Scans in list order, so with two pairs for one class the first wins. An empty list gives the
// default for every class.
float DynamicScoreDisplayerSetting::GetHeight(int carHeight) const {
  for (const HeightPair& pair : _textHeight)
    if (static_cast<int>(pair.key) == carHeight) return pair.value;
  return _defaultValue;
}

void Tarn_UIDynamicScoreDisplayer::Awake() {
  // Only the displayer of the local player's car runs.
  if (!_isActive) gameObject()->SetActive(false);
}

// The handler captures this, so the subscription is held in a member and dropped in OnDisable. The
// side arrives as a plain int, and a value outside the enum is discarded by the switch in the
// handler.
void Tarn_UIDynamicScoreDisplayer::OnEnable() {
  _nearMiss =
      Tarn_PlayerHandler::OnNearMiss().Subscribe([this](Tarn_PlayerHandler* player, int score, int side) {
        Tarn_PlayerHandler_OnNearMiss(player, score, static_cast<Side>(side));
      });
}

void Tarn_UIDynamicScoreDisplayer::OnDisable() { _nearMiss.Reset(); }

void Tarn_UIDynamicScoreDisplayer::Activate(int carHeight) {
  if (_isActive) return;  // the pool is made once
  engine::ui::WorldText* model = GetComponentInChildren<engine::ui::WorldText>(true);
  // Without a template text the displayer still becomes active: the slots stay empty, DisplayScore
  // skips the text, and the sound still plays.
  if (model == nullptr) {
    engine::Debug::LogWarning(
        "[Tarn_UIDynamicScoreDisplayer] No pop-up text under the car; near misses show nothing", this);
  } else {
    nearMissText = model;
    model->gameObject()->SetActive(false);
    // The template supplies x and z, while y is replaced by the height for the car's class. If the
    // settings cannot be loaded, a default-constructed setting gives 1.2 m.
    _defaultPosition = LocalPlace(*model);
    if (!_settings)
      _settings =
          engine::Resources::Load<DynamicScoreDisplayerSetting>(DynamicScoreDisplayerSetting::ResourcePath);
    _defaultPosition.y =
        _settings ? _settings->GetHeight(carHeight) : DynamicScoreDisplayerSetting{}.GetHeight(carHeight);
    SetLocalPlace(*model, _defaultPosition);
    for (int slot = 0; slot < PoolSize; ++slot)
      scoreTexts[static_cast<std::size_t>(slot)] = CopyOf(*model, transform(), slot);
  }
  timer = 0.0F;
  // Set before the object is switched on, because Awake switches the object off again while this
  // flag is false.
  _isActive = true;
  gameObject()->SetActive(true);
}

void Tarn_UIDynamicScoreDisplayer::Tarn_PlayerHandler_OnNearMiss(Tarn_PlayerHandler* player, int score,
                                                                 Side side) {
  // The template's x is taken as the left side and mirrored for the right: with x = -1.5, Left
  // gives -1.5 and Right gives 1.5. Center picks one of the two at random.
  float x = _defaultPosition.x;
  switch (side) {
    case Side::Left:
      break;
    case Side::Right:
      x = -x;
      break;
    case Side::Center:
      if (engine::Random::Range(0, 2) == 1) x = -x;
      break;
    default:
      return;
  }
  DisplayScore(score, x);
}

void Tarn_UIDynamicScoreDisplayer::DisplayScore(int score, float offset) {
  // Advances round the pool, 0 to 9 and back to 0, so the eleventh pop-up reuses the slot of the
  // first. The first pop-up lands in slot 1, since index starts at 0.
  index = index + 1 < PoolSize ? index + 1 : 0;
  engine::ui::WorldText* text = scoreTexts[static_cast<std::size_t>(index)].Get();
  if (text != nullptr) {
    text->SetText(std::string_view(ScoreLine(score)));
    // The text is aligned to its edge nearest the car, so a longer score or phrase grows outwards.
    text->SetAlignment(offset < 0.0F ? engine::ui::TextAlignmentOptions::Right
                                     : engine::ui::TextAlignmentOptions::Left);
    SetLocalPlace(*text, {offset, _defaultPosition.y, _defaultPosition.z});
  }
  // Restarting the timer belongs to the new slot only; the previous one no longer matches index
  // and starts fading at the next LateUpdate, even if its second was not over.
  timer = lifeTime;
  const auto properties = Tarn_TarnrunnerProperties::Instance();
  const engine::AudioClipPtr clip = properties ? properties->nearMissAudioClip : nullptr;
  if (clip == nullptr) return;
  engine::AudioSource* sound = Tarn_CreateAudioSource::NewAudioSource(gameObject(), clip->name, 0.0F, 0.0F,
                                                                      1.0F, clip, false, true, true);
  nearMissSound = sound;
  // Heard even while the pause has stopped the audio.
  if (sound != nullptr) sound->SetIgnoreListenerPause(true);
}

// Returns a reference to storage that the next call overwrites, so the caller must use it at once.
// A score of 133 gives "<b>+133</b> " followed by the phrase.
const std::string& Tarn_UIDynamicScoreDisplayer::ScoreLine(int score) {
  // The phrase is looked up again only when the language (or the package's start)
  // changed it; the line is written into the same storage each near miss.
  const bool started = engine::Localization::IsInitialized();
  if (!_phraseValid || started != _phraseStarted ||
      engine::Localization::CurrentLanguage() != _phraseLanguage) {
    _phrase = engine::Localization::GetTranslation("NearMiss");
    _phraseLanguage = engine::Localization::CurrentLanguage();
    _phraseStarted = started;
    _phraseValid = true;
  }
  // An int needs at most 11 characters with its sign, so 16 are enough.
  std::array<char, 16> digits{};
  const auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(), score);
  _line.assign("<b>+");
  _line.append(digits.data(), error == std::errc() ? static_cast<std::size_t>(end - digits.data()) : 0);
  _line.append("</b> ");
  _line.append(_phrase);
  return _line;
}

void Tarn_UIDynamicScoreDisplayer::LateUpdate() {
  const float dt = engine::Time::deltaTime();
  if (timer > 0.0F) timer -= dt;
  timer = engine::Clamp(timer, 0.0F, lifeTime);
  for (int slot = 0; slot < PoolSize; ++slot) {
    engine::ui::WorldText* text = scoreTexts[static_cast<std::size_t>(slot)].Get();
    if (text == nullptr) continue;
    engine::Color color = text->color();
    if (slot == index && timer > 0.0F) {
      color.a = 1.0F;
    } else {
      // With a frame of 0.02 s this removes a fifth of the remaining alpha: 1, 0.8, 0.64, and
      // under the cutoff after 21 frames. The clamp keeps a frame longer than 0.1 s from
      // overshooting below 0.
      color.a = color.a + (0.0F - color.a) * engine::Clamp01(FadeRate * dt);
    }
    const bool shown = color.a > kInvisibleAlpha;
    if (text->gameObject()->activeSelf() != shown) text->gameObject()->SetActive(shown);
    text->SetColor(color);
  }
}

}  // namespace tarn
