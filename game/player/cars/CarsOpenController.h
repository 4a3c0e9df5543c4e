#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/json/Fields.h"

namespace tarn::engine {
class AudioSource;
}

namespace tarn {

// A list of texts in its stored form: {"list":[...]}.
struct StringListWrapper {
  std::vector<std::string> list;
  TARN_FIELDS(list)
};

// The cars the player owns, by key, kept in "BuyCarData".
class CarsOpenController : public engine::Component {
 public:
  static constexpr std::string_view DefaultCar = "Rio";
  // Where an owned list that cannot be read is kept before anything overwrites it;
  // not synchronised, so a bad text never spreads to other devices.
  static constexpr std::string_view BackupKey = "BuyCarDataBackup";
  static constexpr float OpenCarVolume = 0.8F;

  // Raised after the owned list was saved or reloaded.
  static engine::Event<>& OnListCarsChanged();
  // The cached controller, looked up again in the loaded scenes once it is gone.
  static CarsOpenController* Instance();
  // Adds a car won where no controller lives (a race scene) to the stored list, which
  // the menu's controller reads when it wakes; through the live controller when there
  // is one. False when the car was owned already or the stored list is unreadable.
  static bool AddCarToStoredList(std::string_view carKey);
  // Whether the car is owned, also where no controller lives: the stored list then (an
  // unreadable one owns nothing but the default car).
  static bool IsCarOwned(std::string_view carKey);

  void Awake() override;
  void OnDestroy() override;
  bool WantsFrameCallbacks() const override { return false; }

  bool IsCarContains(std::string_view carKey) const;
  void AddCar(std::string_view carKey);
  void RemoveCar(std::string_view carKey);
  std::string GetLastCar() const;
  // The first-run list: the default car alone, written without telling the cloud.
  void RestoreList();
  void ReloadFromPrefs();
  void UnlockAllPoliceCars();
  void UnlockAllCareerCars();

  engine::AudioClipPtr openCarSound;
  engine::AudioClipPtr openCarEngineSound;
  std::vector<std::string> PlayerCars;
  engine::Ref<engine::AudioSource> clickSound;

 private:
  void LoadList();
  void SaveCars();
};

}  // namespace tarn
