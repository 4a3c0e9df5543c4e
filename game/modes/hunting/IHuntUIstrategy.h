#pragma once

// A duel's overlay behaviour, chosen with the opponent.

#include <string>

namespace tarn {

class IHuntUIstrategy {
 public:
  virtual ~IHuntUIstrategy() = default;
  virtual bool IsHunting() const = 0;
  virtual void StartHunt(const std::string& templatePath) = 0;
  virtual void StopHunt() = 0;
  virtual void Tick(float deltaTime) = 0;
};

}  // namespace tarn
