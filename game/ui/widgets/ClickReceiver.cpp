/*
 * Hands its object to NavigableClickTarget on waking.
 */
#include "game/ui/widgets/ClickReceiver.h"

#include "game/ui/input/NavigableClickTarget.h"

namespace tarn {

void ClickReceiver::Awake() { NavigableClickTarget::Ensure(gameObject()); }

}  // namespace tarn
