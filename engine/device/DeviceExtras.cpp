#include "engine/device/DeviceExtras.h"

namespace tarn::engine {

const char* GraphicsDeviceTypeName(GraphicsDeviceType type) {
  switch (type) {
    case GraphicsDeviceType::Direct3D11:
      return "Direct3D11";
    case GraphicsDeviceType::Null:
      return "Null";
    case GraphicsDeviceType::OpenGLES3:
      return "OpenGLES3";
    case GraphicsDeviceType::Metal:
      return "Metal";
    case GraphicsDeviceType::OpenGLCore:
      return "OpenGLCore";
    case GraphicsDeviceType::Direct3D12:
      return "Direct3D12";
    case GraphicsDeviceType::Vulkan:
      return "Vulkan";
  }
  return "Unknown";
}

GraphicsDeviceData& SystemGraphicsInfo::Data() { return Statics<GraphicsDeviceData>(); }

RuntimePlatform CurrentPlatform() { return Application::Require().platform(); }

}  // namespace tarn::engine
