#include "game/ui/input/NavigableClickTarget.h"

namespace tarn {

void NavigableClickTarget::Ensure(engine::GameObject* /*object*/) {}

}  // namespace tarn
