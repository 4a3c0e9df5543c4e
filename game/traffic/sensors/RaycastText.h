#pragma once

// A check that writes a caster's first hit to a text label ("name, dist:1.50"). It
// joins its caster's checks when it first updates; since nothing runs the checks in
// play, the label changes only where a caller runs them.

#include <span>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/physics/Collision.h"
#include "game/traffic/sensors/IRaycastCheck.h"

namespace tarn::engine::ui {
class Text;
}

namespace tarn::Vistel {

class Caster;

class RaycastText final : public engine::Component, public IRaycastCheck {
 public:
  static constexpr int kOrder = -128;

  int order() const override { return kOrder; }
  bool Execute(const engine::RaycastHit& hit) override;
  bool Execute(std::span<const engine::RaycastHit> hits) override;
  bool Execute(int count, std::span<const engine::RaycastHit> hits) override;

  // Leaves the previous caster's checks and joins the new one's (none for null).
  void SetTarget(Caster* caster);
  Caster* target() const { return m_caster.Get(); }

  void Start() override;
  void OnDestroy() override;

  engine::Ref<engine::ui::Text> m_text;

 private:
  void ClearText();

  engine::Ref<Caster> m_caster;
  engine::RaycastHit m_lastHit;
  bool m_hasLastHit = false;
};

}  // namespace tarn::Vistel
