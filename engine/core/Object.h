#pragma once

// The engine's object model in one include: objects and their registry, handles,
// components, transforms, scenes and scene objects.

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/ObjectBase.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
