#pragma once

// Mesh colliders use the engine's one mesh type (vertices and a triangle list whose
// front faces run clockwise); this header keeps the physics include path working.
#include "engine/render/Mesh.h"
