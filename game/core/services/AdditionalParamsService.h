#pragma once

#include <string>
#include <string_view>

#include "game/base/AnalyticsEnums.h"
#include "game/base/IService.h"

namespace tarn {

// The player parameters many screens read, as static values: the money and puzzle
// mirrors, the nickname, the no-ads and community-link flags and the low-device class
// are persisted (writes on behalf of the player are reported to the cloud sync); the
// settings of the coming run live in memory only. At start-up it also reports the
// device's parameters to analytics once per installation.
class AdditionalParamsService : public IService {
  TARN_SERVICE_TYPE(AdditionalParamsService)

 public:
  static constexpr int FirstRunMoney = 5000;
  static constexpr std::string_view NicknamePrefix = "Player_";
  static constexpr int NicknameNumberLimit = 99999;  // exclusive
  static constexpr int LowDeviceMemoryMb = 3072;
  static constexpr std::string_view keyfirstName = "FirstChangeName";

  void Prepare() override;
  void Initialize() override;
  void Dispose() override;

  // ---- persisted values ----
  static int Money();
  static int Puzzle();
  static bool Donate();
  static const std::string& Nickname();
  static bool TelegramLink();
  static bool LowDevice();

  // Each writes the key; with markChanged it reports the key to the cloud sync, and
  // SetMoney and SetPuzzle then skip a write of the value already stored.
  static void SetMoney(int value, bool markChanged = true);
  static void SetPuzzle(int value, bool markChanged = true);
  static void SetDonate(bool value, bool markChanged = true);
  static void SetNickname(std::string_view value, bool markChanged = true);
  static void SetTelegramLink(bool value, bool markChanged = true);

  // Re-reads the persisted values (after a cloud restore) and saves the store.
  static void ReloadFromPrefs();

  // ---- the coming run, memory only ----
  static bool ItsOnline();
  static bool ItsTrafficMode();
  static bool NoDamage();
  static float DamageFactor();
  static ModeType CurrentMode();
  static int EventId();
  static int OldTLEID();
  static int NeedStarsToComplete();
  static void SetItsOnline(bool value);
  static void SetItsTrafficMode(bool value);
  static void SetNoDamage(bool value);
  static void SetDamageFactor(float value);
  static void SetMode(ModeType mode);
  static void SetEventId(int value);
  static void SetOldTLEID(int value);
  static bool IsCurrentMode(ModeType mode);

  // The display's widest supported resolution as "{width}x{height}" (the later one
  // on equal widths; "0x0" without any).
  static std::string WidestResolutionText();
  // Sends the device parameters unless done for this install; marks them sent only
  // when analytics took them.
  static void SendDeviceParameters();

  DebugLogger Logger = IService::Create<AdditionalParamsService>();

 private:
  static void LoadPersisted();
};

}  // namespace tarn
