/*
 * Runs an on/off control and the group that makes several of them exclusive. Clicks, submits and
 * code all end in Toggle::Set, which changes the value, lets an active group switch the others
 * off, then updates the graphic and raises the event if asked. Toggles join their group's list
 * when enabled and leave it when disabled. The group turns toggles off through that same Set, so
 * the two classes call into each other.
 */
#include "engine/ui/Toggle.h"

#include <algorithm>

#include "engine/ui/EventData.h"

namespace tarn::engine::ui {

void Toggle::SetGraphic(Graphic* graphic) {
  graphic_ = graphic;
  PlayEffect();
}

void Toggle::SetGroup(ToggleGroup* group) { SetToggleGroup(group, true); }

// With `setMemberValue` false the toggle leaves or rejoins the list while group_ stays as it was,
// which is how OnDisable can drop out and OnEnable find the same group again.
void Toggle::SetToggleGroup(ToggleGroup* group, bool setMemberValue) {
  if (ToggleGroup* old = group_.Get()) old->UnregisterToggle(this);
  if (setMemberValue) group_ = group;
  if (group != nullptr && IsActive()) group->RegisterToggle(this);
  // Joining a group while on turns the group's others off.
  if (group != nullptr && isOn_ && IsActive()) group->NotifyToggleOn(this);
}

void Toggle::Set(bool value, bool sendCallback) {
  if (isOn_ == value) return;
  // Stored before the group is told: when A comes on and the group turns B off, AnyTogglesOn
  // already finds A, so B's own Set does not switch B back on.
  isOn_ = value;
  ToggleGroup* g = group_.Get();
  if (g != nullptr && g->isActiveAndEnabled() && IsActive()) {
    // A group without switching off keeps its last toggle on.
    if (isOn_ || (!g->AnyTogglesOn() && !g->allowSwitchOff())) {
      isOn_ = true;
      g->NotifyToggleOn(this, sendCallback);
    }
  }
  PlayEffect();
  if (sendCallback) onValueChanged.Invoke(isOn_);
}

void Toggle::InternalToggle() {
  if (!IsActive() || !IsInteractable()) return;
  SetIsOn(!isOn_);
}

void Toggle::PlayEffect() {
  if (Graphic* g = graphic_.Get()) g->CrossFadeAlpha(isOn_ ? 1.0F : 0.0F, 0.0F, true);
}

void Toggle::OnPointerClick(PointerEventData& eventData) {
  if (eventData.button != PointerEventData::InputButton::Left) return;
  InternalToggle();
}

void Toggle::OnSubmit(BaseEventData&) { InternalToggle(); }

void Toggle::OnEnable() {
  Selectable::OnEnable();
  SetToggleGroup(group_.Get(), false);
  PlayEffect();
}

void Toggle::OnDisable() {
  SetToggleGroup(nullptr, false);
  Selectable::OnDisable();
}

// ---- group ----

void ToggleGroup::RegisterToggle(Toggle* toggle) {
  for (const auto& t : toggles_)
    if (t.Get() == toggle) return;
  toggles_.emplace_back(toggle);
}

void ToggleGroup::UnregisterToggle(Toggle* toggle) {
  toggles_.erase(std::remove_if(toggles_.begin(), toggles_.end(),
                                [toggle](const Ref<Toggle>& t) { return !t || t.Get() == toggle; }),
                 toggles_.end());
}

void ToggleGroup::NotifyToggleOn(Toggle* toggle, bool sendCallback) {
  // A copy is walked because a value handler may add or remove toggles during the loop.
  const auto list = toggles_;
  for (const auto& ref : list) {
    Toggle* t = ref.Get();
    if (t == nullptr || t == toggle) continue;
    if (sendCallback) {
      t->SetIsOn(false);
    } else {
      t->SetIsOnWithoutNotify(false);
    }
  }
}

bool ToggleGroup::AnyTogglesOn() const {
  return std::any_of(toggles_.begin(), toggles_.end(), [](const Ref<Toggle>& t) { return t && t->isOn(); });
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
  std::vector<Toggle*> out;
  for (const auto& t : toggles_)
    if (t && t->isOn()) out.push_back(t.Get());
  return out;
}

Toggle* ToggleGroup::GetFirstActiveToggle() const {
  for (const auto& t : toggles_)
    if (t && t->isOn()) return t.Get();
  return nullptr;
}

void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
  const bool old = allowSwitchOff_;
  // Without this, Set would turn the last toggle straight back on, since no other is on by then.
  allowSwitchOff_ = true;
  const auto list = toggles_;
  for (const auto& ref : list) {
    if (Toggle* t = ref.Get()) {
      if (sendCallback) {
        t->SetIsOn(false);
      } else {
        t->SetIsOnWithoutNotify(false);
      }
    }
  }
  allowSwitchOff_ = old;
}

void ToggleGroup::EnsureValidState() {
  if (allowSwitchOff_ || AnyTogglesOn() || toggles_.empty()) return;
  Toggle* first = nullptr;
  // Entries whose toggle is gone are passed over, so the first live one in list order is chosen.
  for (const auto& t : toggles_)
    if ((first = t.Get()) != nullptr) break;
  if (first == nullptr) return;
  first->SetIsOn(true);
  NotifyToggleOn(first);
}

}  // namespace tarn::engine::ui
