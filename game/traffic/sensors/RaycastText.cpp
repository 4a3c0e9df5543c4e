/*
 * Shows a caster's first hit in a text label. The two span forms of Execute pass the front hit to
 * the single-hit form, or clear the label when there is none. The last hit shown is remembered so
 * that an unchanged one is not formatted again.
 */
#include "game/traffic/sensors/RaycastText.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/text/Format.h"
#include "engine/ui/Text.h"
#include "game/traffic/sensors/Caster.h"

namespace tarn::Vistel {

void RaycastText::Start() {
  if (Caster* caster = m_caster.Get()) caster->AddCheck(this);
}

void RaycastText::OnDestroy() {
  // The caster keeps a plain pointer to its checks.
  if (Caster* caster = m_caster.Get()) caster->RemoveCheck(this);
}

// Leaving the old caster comes first, because RemoveCheck needs the reference that the assignment
// overwrites.
void RaycastText::SetTarget(Caster* caster) {
  if (Caster* previous = m_caster.Get()) previous->RemoveCheck(this);
  m_caster = caster;
  if (caster != nullptr) caster->AddCheck(this);
}

bool RaycastText::Execute(const engine::RaycastHit& hit) {
  // Both values must match exactly; a hit on the same collider at another distance rewrites the
  // label.
  if (m_hasLastHit && hit.collider() == m_lastHit.collider() && hit.distance == m_lastHit.distance)
    return true;
  const engine::Collider* collider = hit.collider();
  const std::string name = collider != nullptr ? collider->gameObject()->name() : std::string();
  if (engine::ui::Text* text = m_text.Get())
    text->SetText(name + ", dist:" + engine::FormatCustom(hit.distance, "0.00"));
  m_lastHit = hit;
  m_hasLastHit = true;
  return true;
}

bool RaycastText::Execute(std::span<const engine::RaycastHit> hits) {
  if (hits.empty()) {
    ClearText();
    return true;
  }
  return Execute(hits.front());
}

bool RaycastText::Execute(int count, std::span<const engine::RaycastHit> hits) {
  if (count < 1 || hits.empty()) {
    ClearText();
    return true;
  }
  return Execute(hits.front());
}

void RaycastText::ClearText() {
  if (engine::ui::Text* text = m_text.Get()) text->SetText(std::string());
  // Without this reset, the same hit returning after a miss would count as unchanged and the label
  // would stay empty.
  m_hasLastHit = false;
}

}  // namespace tarn::Vistel
