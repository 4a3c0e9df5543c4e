/*
 * Presents one phrase at a time on the assistant's panel. Show fills in the speaker and has
 * PreSetingUI lay out the panel at its hidden position; a fade and slide bring it in, and their
 * completion starts the typewriter, whose own completion raises OnShowComplete. SkipTextAnimation
 * runs the rest of that chain at once, and Hide fades the panel out. The tweens act on the same
 * panel, so Show and Hide kill the running ones before starting their own.
 */
#include "game/ui/assistant/AssistentUIManager.h"

#include <string>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/localization/Localization.h"
#include "engine/text/Format.h"
#include "engine/tween/UiTweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/modes/career/CareerBotSettingsData.h"
#include "game/ui/assistant/AssistentData.h"

namespace tarn {

namespace {
// A part that is not set is skipped, so a panel may lack some of them.
void Apply(const RectSettings& settings, const engine::Ref<engine::ui::RectTransform>& rect) {
  if (engine::ui::RectTransform* target = rect.Get()) settings.ApplyTo(*target);
}

void SetTapHint(const engine::Ref<engine::ui::RectTransform>& hint, bool shown) {
  if (engine::ui::RectTransform* rect = hint.Get()) rect->gameObject()->SetActive(shown);
}
}  // namespace

void AssistentUIManager::Awake() {
  // Created transparent and out of the way until a phrase shows.
  if (engine::ui::CanvasGroup* group = canvasGroup.Get()) {
    group->SetAlpha(0.0F);
    group->SetInteractable(false);
    group->SetBlocksRaycasts(false);
  }
  SetTapHint(_taptext, false);
}

void AssistentUIManager::OnDestroy() {
  // The tweens' callbacks point at this view.
  KillAllTweens();
}

void AssistentUIManager::Initialize(const AssistentGlobalSettings& settings) {
  // Kept by value, as the controller may pass a temporary holding the defaults.
  data = settings;
  if (engine::ui::TextGraphic* text = dialogText.Get()) text->SetText("");
  if (engine::ui::TextGraphic* name = assistentNameText.Get()) name->SetText("");
  if (const AssistentData* scene = AssistentData::Instance()) {
    // Shared ownership keeps portraits and layouts alive after the scene component is gone, which
    // matters because the panel survives scene loads.
    assistentPersonageData = scene->AssistentPersonageData();
    _positionsData = scene->PositionsData();
  }
}

void AssistentUIManager::Show(const DialogText& phrase, std::function<void()> action) {
  engine::Debug::Log("[Assistent] Show");
  showAction = std::move(action);

  if (engine::ui::Image* portrait = assistentImage.Get())
    portrait->SetSprite(
        assistentPersonageData != nullptr ? assistentPersonageData->GetImageByType(phrase.botType) : nullptr);
  // The racer's name is itself the translation key.
  if (engine::ui::TextGraphic* name = assistentNameText.Get())
    name->SetText(engine::Localization::GetTranslation(ToString(phrase.botType)));
  // Cleared now so the previous phrase does not ride in with the panel; the new text is set only
  // when the typing starts.
  if (engine::ui::TextGraphic* text = dialogText.Get()) text->SetText("");
  SetTapHint(_taptext, false);

  // Has to precede the tweens: it sets currentPositionData, which the slide reads, and puts the
  // panel where the slide begins.
  if (!PreSetingUI(phrase.positionType)) {
    engine::Debug::LogWarning(engine::FormatString("[Assistent] No layout for position {0}: phrase not shown",
                                                   ToString(phrase.positionType)));
    return;
  }

  KillAllTweens();
  // Joined tweens run side by side: with the default 0.3 second fade and 0.4 second slide the
  // sequence completes after 0.4 seconds, not 0.7.
  engine::Sequence sequence = engine::Tweens::Sequence();
  if (engine::ui::CanvasGroup* group = canvasGroup.Get())
    sequence.Join(engine::TweenFade(*group, 1.0F, data.FadeInTime).SetEase(engine::Ease::OutSine));
  if (engine::ui::RectTransform* main = _mainRect.Get())
    sequence.Join(engine::TweenAnchorPos(*main, currentPositionData->ShowPosition, data.ShowTextTime)
                      .SetEase(engine::Ease::OutSine));
  // The update flag makes the sequence ignore the time scale, which is 0 while a dialog stops
  // time. The phrase is captured by copy because the caller's reference may be gone when the slide
  // ends.
  sequence.SetUpdate(true).SetTarget(this).OnComplete([this, phrase] { StartTypewriter(phrase); });
  ShowingAnimation = sequence;

  if (engine::ui::CanvasGroup* group = canvasGroup.Get()) {
    // The panel takes input from the start of the slide, not from its end.
    group->SetInteractable(true);
    group->SetBlocksRaycasts(true);
  }
}

bool AssistentUIManager::PreSetingUI(ShowPositionType type) {
  if (_positionsData == nullptr) {
    // Tries again in case no scene data was there at Initialize.
    if (const AssistentData* scene = AssistentData::Instance()) _positionsData = scene->PositionsData();
  }
  // Points into the layouts that _positionsData keeps alive, and becomes null when there is no
  // layout for this position.
  currentPositionData = _positionsData != nullptr ? _positionsData->GetPositionData(type) : nullptr;
  if (currentPositionData == nullptr) return false;
  Apply(currentPositionData->Main, _mainRect);
  Apply(currentPositionData->Image, _imageRect);
  Apply(currentPositionData->TextContainer, _textContainerRect);
  Apply(currentPositionData->NameText, _nameRect);
  Apply(currentPositionData->AssistentDialog, _assistentDialogRect);
  Apply(currentPositionData->TapText, _taptext);
  // Must follow the Main layout, which has just set an anchored position of its own.
  if (engine::ui::RectTransform* main = _mainRect.Get())
    main->SetAnchoredPosition(currentPositionData->HidePosition);
  return true;
}

std::string AssistentUIManager::PrepareText(std::string_view text) {
  // Strips the quotes at both ends, keeps those inside, and turns a written backslash and n into a
  // line break. For "Go!\nNow" with its quotes, first is 1 and last is 9, so 9 characters remain
  // before the replacement. Empty text, or text of quotes alone, gives an empty string.
  const std::size_t first = text.find_first_not_of('"');
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of('"');
  return engine::Replace(text.substr(first, last - first + 1), "\\n", "\n");
}

void AssistentUIManager::StartTypewriter(const DialogText& phrase) {
  engine::Debug::Log("[Assistent] TextAnimation");
  TextAnimationTween.Kill();
  engine::ui::TextGraphic* text = dialogText.Get();
  if (text == nullptr) return;

  text->SetText(PrepareText(engine::Localization::GetTranslation(phrase.dialogTextKey)));
  text->SetIsRightToLeftText(engine::Localization::CurrentLanguage() == "Arabic");

  // Read after SetText, so that it counts the new phrase. In typewriter mode 4 characters take 0.1
  // seconds, while 60 take the default 1.5 seconds, or 40 a second.
  const int length = text->characterCount();
  float duration = 0.0F;
  if (isTypewriterAdvanced) {
    text->SetMaxVisibleCharacters(0);
    // A short phrase types at once whatever the settings say.
    duration = length < 5 ? 0.1F : data.TextAnimationTime;
  } else {
    // The whole phrase shows at once, yet the tween of zero duration below still runs, because its
    // completion shows the hint and reports the phrase as done.
    text->SetMaxVisibleCharacters(length);
  }
  TextAnimationTween = engine::TweenMaxVisibleCharacters(*text, length, duration)
                           .SetEase(engine::Ease::Linear)
                           .SetUpdate(true)
                           .OnComplete([this] {
                             // The hint appears before listeners are told, and the controller
                             // starts accepting taps on that event.
                             SetTapHint(_taptext, true);
                             OnShowComplete.Invoke();
                           });
}

void AssistentUIManager::SkipTextAnimation() {
  engine::Debug::Log("[Assistent] SkipTextAnimation");
  // Completing the slide starts the typing, which the next step then completes.
  if (ShowingAnimation.IsActive()) ShowingAnimation.Complete();
  if (TextAnimationTween.IsActive()) {
    // Completing runs the callback that shows the hint and raises OnShowComplete; killing alone
    // would leave the controller waiting for it.
    TextAnimationTween.Complete();
    TextAnimationTween.Kill();
    TextAnimationTween = {};
  }
}

void AssistentUIManager::Hide() {
  // The phrase being hidden stops sliding and typing, so it cannot fade back in or
  // type on a hidden panel; an earlier fade would end a phrase shown after this one.
  KillAllTweens();
  if (engine::ui::CanvasGroup* group = canvasGroup.Get()) {
    // Input goes off at once, so the panel does not take clicks while it fades.
    group->SetInteractable(false);
    group->SetBlocksRaycasts(false);
    _hiding = engine::TweenFade(*group, 0.0F, data.FadeOutTime)
                  .SetEase(engine::Ease::OutSine)
                  .SetUpdate(true)
                  .SetTarget(this)
                  .OnComplete([this] {
                    // The phrase stays readable until the fade has ended.
                    if (engine::ui::TextGraphic* text = dialogText.Get()) text->SetText("");
                    KillAllTweens();
                  });
    return;
  }
  // Without a canvas group there is nothing to fade, so the text is cleared immediately.
  if (engine::ui::TextGraphic* text = dialogText.Get()) text->SetText("");
  KillAllTweens();
}

// Stops the tweens where they are without running their completion callbacks, so killing a slide
// starts no typing.
void AssistentUIManager::KillAllTweens() {
  ShowingAnimation.Kill();
  TextAnimationTween.Kill();
  _hiding.Kill();
}

}  // namespace tarn
