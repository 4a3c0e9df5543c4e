#pragma once

#include "engine/core/Object.h"

namespace tarn {

// The vehicle canvas. Declared for the scene manager; the canvas arrives with the
// on-screen controls.
class Kestro_UIManager : public engine::Component {};

}  // namespace tarn
