#pragma once

// The city scene's spawn controller, unfinished: its room operations are not built
// and say so once each in the log instead of failing inside the room service's
// callbacks; the rest does nothing. No scene carries it.

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Task.h"

namespace tarn::platform::mp {
struct Player;
}

namespace tarn {

class CarRoot;

struct SpawnPoints {
  glm::vec3 Position{0.0f};
  glm::vec3 Rotation{0.0f};  // Euler degrees
};

class PlayerSpawnController : public engine::Component {
 public:
  static engine::Event<const std::string&>& OnCarSpawned();

  std::vector<SpawnPoints> spawnPoints;
  engine::Coroutine spawnRoutine;  // never started
  engine::Ref<CarRoot> player;     // never set

  void Init() {}
  void CheckFreeSpawnPoint() {}
  // The first spawn point; the origin, with a warning, when there is none.
  SpawnPoints GetFreePoint() const;

  // Not built: each logs "[PlayerSpawnController] <name> is not implemented" the first
  // time and does nothing.
  void EnteredRoom(const platform::mp::Player& player);
  void JoinedRoom();
  void LeftRoom(const platform::mp::Player& player);

  bool WantsFrameCallbacks() const override { return false; }

 private:
  void NotImplemented(const char* operation, bool& logged);

  bool _enteredLogged = false;
  bool _joinedLogged = false;
  bool _leftLogged = false;
};

}  // namespace tarn
