/*
 * Turns graphics API ids into display names and hands out the current application's graphics
 * record and platform; the record comes back as a mutable reference, so a change made through it
 * shows in later reads.
 */
#include "engine/device/DeviceExtras.h"

#include "engine/text/EnumNames.h"

namespace tarn::engine {

const char* GraphicsDeviceTypeName(GraphicsDeviceType type) {
  static constexpr engine::EnumName<GraphicsDeviceType> kNames[] = {
      {GraphicsDeviceType::Direct3D11, "Direct3D11"}, {GraphicsDeviceType::Null, "Null"},
      {GraphicsDeviceType::OpenGLES3, "OpenGLES3"},   {GraphicsDeviceType::Metal, "Metal"},
      {GraphicsDeviceType::OpenGLCore, "OpenGLCore"}, {GraphicsDeviceType::Direct3D12, "Direct3D12"},
      {GraphicsDeviceType::Vulkan, "Vulkan"},
  };
  return engine::EnumNameOr(type, kNames, "Unknown");
}

GraphicsDeviceData& SystemGraphicsInfo::Data() { return Statics<GraphicsDeviceData>(); }

RuntimePlatform CurrentPlatform() { return Application::Require().platform(); }

}  // namespace tarn::engine
