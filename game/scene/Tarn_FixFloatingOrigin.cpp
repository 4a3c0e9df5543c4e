/*
 * Keeps the floating origin's subscriber list and running world offset, and finds the scene's
 * origin component through the Linker registry. Awake puts the component into its Linker slot; the
 * static Register and Unregister look it up there and pass the call to its service. A call made
 * before that Awake therefore reaches no service and has no effect.
 */
#include "game/scene/Tarn_FixFloatingOrigin.h"

#include "engine/core/Application.h"
#include "game/scene/Linker.h"

// Skeleton: the re-centring and its hand-shake are written with the gameplay scene.
namespace tarn {

namespace {
struct FloatingOriginEvents {
  engine::Event<glm::vec3> onResetRoad;
};
}  // namespace

// Stores the bare pointer without taking ownership or checking for duplicates, so registering
// twice lists the subscriber twice.
void FloatingOriginService::Register(IFloatingOriginSubscriber* subscriber) {
  _objects.push_back(subscriber);
}
void FloatingOriginService::Unregister(IFloatingOriginSubscriber*) {}
// Offsets add up: two shifts of (0, 0, -500) leave currentWorldOffset at (0, 0, -1000).
void FloatingOriginService::ShiftWorld(const glm::vec3& offset, bool, bool) { currentWorldOffset += offset; }

// Null while there is no Linker or its slot is empty, so callers must test the result.
Tarn_FixFloatingOrigin* Tarn_FixFloatingOrigin::Instance() {
  tarn::Linker* linker = tarn::Linker::Instance();
  return linker != nullptr ? linker->Tarn_FixFloatingOrigin.Get() : nullptr;
}
engine::Event<glm::vec3>& Tarn_FixFloatingOrigin::OnResetRoad() {
  return engine::Statics<FloatingOriginEvents>().onResetRoad;
}
void Tarn_FixFloatingOrigin::Register(IFloatingOriginSubscriber* subscriber) {
  if (Tarn_FixFloatingOrigin* origin = Instance()) origin->_service.Register(subscriber);
}
void Tarn_FixFloatingOrigin::Unregister(IFloatingOriginSubscriber* subscriber) {
  if (Tarn_FixFloatingOrigin* origin = Instance()) origin->_service.Unregister(subscriber);
}
tarn::Linker* Tarn_FixFloatingOrigin::Linker() const { return tarn::Linker::Instance(); }
int Tarn_FixFloatingOrigin::GetChunkIdFromWorldPosition(const glm::vec3&) const { return ChunkId; }
int Tarn_FixFloatingOrigin::GetTrafficChunkIdFromWorldPosition(const glm::vec3&) const { return 0; }
glm::vec3 Tarn_FixFloatingOrigin::GetRelativeWorldPosition(int) { return glm::vec3(0.0f); }
glm::vec3 Tarn_FixFloatingOrigin::DeserializePosition(int, const glm::vec3& position) { return position; }
glm::vec3 Tarn_FixFloatingOrigin::DeserializeTrafficPosition(int, const glm::vec3& position) {
  return position;
}
glm::vec3 Tarn_FixFloatingOrigin::ToLocalTrafficPosition(int, const glm::vec3& worldPosition) {
  return worldPosition;
}
// Forward driving shifts the world backwards. With zLimit 500 the offset is (0, 0, -500), which
// takes a car at z = 510 to z = 10; reversing gives +500.
glm::vec3 Tarn_FixFloatingOrigin::GetShiftOffset(bool isForwardMoving) const {
  return {0.0f, 0.0f, isForwardMoving ? -zLimit : zLimit};
}
void Tarn_FixFloatingOrigin::BroadcastMasterChunkId() {}
void Tarn_FixFloatingOrigin::RequestMasterChunkIdAgain() {}
void Tarn_FixFloatingOrigin::Awake() { tarn::Linker::Register(&tarn::Linker::Tarn_FixFloatingOrigin, this); }
void Tarn_FixFloatingOrigin::OnEnable() {}
void Tarn_FixFloatingOrigin::OnDisable() {}
void Tarn_FixFloatingOrigin::Update() {}

}  // namespace tarn
