/*
 * Provides the near-miss event shared by all player cars and the lookup of the car's controller.
 * The event lives in engine::Statics, so a listener needs no particular car and tells them apart
 * by the handler passed as first argument.
 */
#include "game/scene/Tarn_PlayerHandler.h"

#include "engine/core/Application.h"
#include "game/vehicle/Kestro_CarController.h"

// Skeleton: the road scoring is written with the gameplay scene.
namespace tarn {

namespace {
struct PlayerHandlerEvents {
  Tarn_PlayerHandler::NearMissEvent onNearMiss;
};
}  // namespace

Tarn_PlayerHandler::NearMissEvent& Tarn_PlayerHandler::OnNearMiss() {
  return engine::Statics<PlayerHandlerEvents>().onNearMiss;
}

// Looked up on each call and not cached, so hold on to the result when using it repeatedly.
Kestro_CarController* Tarn_PlayerHandler::CarController() { return GetComponent<Kestro_CarController>(); }
void Tarn_PlayerHandler::Deactivate() {}
void Tarn_PlayerHandler::TeleportCar(bool) {}
int Tarn_PlayerHandler::GetTotalMoney() { return 0; }
void Tarn_PlayerHandler::ApplyScore(std::array<int, 4>& scores) { scores = {0, 0, 0, 0}; }
void Tarn_PlayerHandler::FillScore(std::array<int, 4>& buffer) { buffer = {0, 0, 0, 0}; }
int Tarn_PlayerHandler::GetProcentScore(float) const { return 0; }
void Tarn_PlayerHandler::Awake() {}
void Tarn_PlayerHandler::OnEnable() {}
void Tarn_PlayerHandler::Start() {}
void Tarn_PlayerHandler::Update() {}
void Tarn_PlayerHandler::FixedUpdate() {}
void Tarn_PlayerHandler::LateUpdate() {}
void Tarn_PlayerHandler::OnCollisionEnter(const engine::Collision&) {}

}  // namespace tarn
