#pragma once

// Device records that the rendering side reads, beside those of Device.h: the
// graphics API the game runs on. Defaults describe a headless desktop on Vulkan.

#include <string>

#include "engine/core/Application.h"

namespace tarn::engine {

// The engine's graphics API ids (the numbers match the engine's own enumeration).
enum class GraphicsDeviceType {
  Direct3D11 = 2,
  Null = 4,
  OpenGLES3 = 11,
  Metal = 16,
  OpenGLCore = 17,
  Direct3D12 = 18,
  Vulkan = 21,
};

// The API's display name: "Vulkan", "OpenGLES3", "Direct3D11", ...
const char* GraphicsDeviceTypeName(GraphicsDeviceType type);

struct GraphicsDeviceData {
  GraphicsDeviceType graphicsDeviceType = GraphicsDeviceType::Vulkan;
  std::string graphicsDeviceVersion = "Vulkan 1.3.0 [Headless]";
  int graphicsShaderLevel = 50;
  int maxTextureSize = 16384;  // pixels
  bool supportsInstancing = true;
  bool graphicsMultiThreaded = false;
};

// The graphics half of the engine's SystemInfo, per application.
class SystemGraphicsInfo {
 public:
  static GraphicsDeviceData& Data();

  static GraphicsDeviceType graphicsDeviceType() { return Data().graphicsDeviceType; }
  static const char* graphicsDeviceTypeName() { return GraphicsDeviceTypeName(graphicsDeviceType()); }
  static const std::string& graphicsDeviceVersion() { return Data().graphicsDeviceVersion; }
  static int graphicsShaderLevel() { return Data().graphicsShaderLevel; }
  static int maxTextureSize() { return Data().maxTextureSize; }
  static bool supportsInstancing() { return Data().supportsInstancing; }
  static bool graphicsMultiThreaded() { return Data().graphicsMultiThreaded; }
};

// The current application's platform (Application::platform), as the engine's
// static Application class reads it.
RuntimePlatform CurrentPlatform();

}  // namespace tarn::engine
