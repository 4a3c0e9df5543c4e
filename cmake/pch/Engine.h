// Precompiled for every target outside the tests: the standard library parts most
// files use, the heavy third-party headers and the engine's core. A header another
// change moves or splits drops out of the list instead of breaking the build, which
// costs only speed; sources still include what they use (the clang-tidy pass builds
// without this file and so catches a missing include).
#pragma once

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <concepts>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#if __has_include("engine/core/Object.h")
#include "engine/core/Object.h"
#endif
#if __has_include("engine/core/Application.h")
#include "engine/core/Application.h"
#endif
#if __has_include("engine/core/Debug.h")
#include "engine/core/Debug.h"
#endif
#if __has_include("engine/core/Event.h")
#include "engine/core/Event.h"
#endif
#if __has_include("engine/core/Time.h")
#include "engine/core/Time.h"
#endif
#if __has_include("engine/core/Task.h")
#include "engine/core/Task.h"
#endif
#if __has_include("engine/core/Resources.h")
#include "engine/core/Resources.h"
#endif
#if __has_include("engine/core/SceneManager.h")
#include "engine/core/SceneManager.h"
#endif
#if __has_include("engine/math/Math.h")
#include "engine/math/Math.h"
#endif
#if __has_include("engine/json/JsonUtility.h")
#include "engine/json/JsonUtility.h"
#endif
