/*
 * Keeps the player-wide values in one static record and mirrors the lasting ones in the preference
 * store. A setter changes the record first and then writes the key through PrefsWriteRule.
 * Start-up and a reload go through the same setters with markChanged false, so that loading is not
 * reported as a change by the player. Prepare then settles the memory class, resets settings of
 * the coming run and saves once. The device report waits for Firebase and is guarded by a stored
 * flag.
 */
#include "game/core/services/AdditionalParamsService.h"

#include "engine/core/Application.h"
#include "engine/device/Device.h"
#include "engine/device/Random.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/text/Format.h"
#include "game/player/ConstValue.h"
#include "game/player/PrefsWriteRule.h"
#include "game/remote/analytics/FirebaseAnalytic.h"
#include "game/remote/analytics/FirebaseGate.h"

namespace tarn {

namespace {

using engine::PlayerPrefs;

// The initial values are what the getters give before Prepare has run. NeedStarsToComplete has no
// setter, so it reads 25 throughout.
struct PlayerParams {
  int Money = 0;
  int Puzzle = 0;
  bool Donate = false;
  bool ItsOnline = false;
  bool ItsTrafficMode = false;
  bool NoDamage = false;
  float DamageFactor = 1.0F;
  std::string Nickname;
  bool TelegramLink = false;
  bool LowDevice = false;
  int NeedStarsToComplete = 25;
  ModeType CurrentMode = ModeType::None;
  int EventId = 0;
  int OldTLEID = 0;
};

PlayerParams& Params() { return engine::Statics<PlayerParams>(); }

// Persisted writes never flush: start-up and the callers save the store themselves.
PrefsWriteRule::Options WriteOptions(bool markChanged, bool skipWhenUnchanged) {
  PrefsWriteRule::Options options;
  options.synchronised = markChanged;
  options.flush = false;
  options.skipWhenUnchanged = skipWhenUnchanged;
  return options;
}

// A flag is set only by a stored 1.
bool StoredFlag(std::string_view key) { return PlayerPrefs::HasKey(key) && PlayerPrefs::GetInt(key) == 1; }

}  // namespace

// ---- persisted values ----

int AdditionalParamsService::Money() { return Params().Money; }
int AdditionalParamsService::Puzzle() { return Params().Puzzle; }
bool AdditionalParamsService::Donate() { return Params().Donate; }
// Returns a reference into the shared record: a later SetNickname changes what the caller sees, so
// copy the string to keep the old name.
const std::string& AdditionalParamsService::Nickname() { return Params().Nickname; }
bool AdditionalParamsService::TelegramLink() { return Params().TelegramLink; }
bool AdditionalParamsService::LowDevice() { return Params().LowDevice; }

void AdditionalParamsService::SetMoney(int value, bool markChanged) {
  // The record is updated even when the store write below is skipped, so Money() gives the new
  // value straight away.
  Params().Money = value;
  // Only a reported write of an unchanged value is skipped; loads always write back.
  PrefsWriteRule::WriteInt(ConstValue::_money, value, WriteOptions(markChanged, markChanged));
}

void AdditionalParamsService::SetPuzzle(int value, bool markChanged) {
  Params().Puzzle = value;
  PrefsWriteRule::WriteInt(ConstValue::_puzzle, value, WriteOptions(markChanged, markChanged));
}

void AdditionalParamsService::SetDonate(bool value, bool markChanged) {
  Params().Donate = value;
  // Stored as 1 or 0 to match StoredFlag. Unlike money and puzzle, this is written even when the
  // value is unchanged.
  PrefsWriteRule::WriteInt(ConstValue::_donate, value ? 1 : 0, WriteOptions(markChanged, false));
}

void AdditionalParamsService::SetNickname(std::string_view value, bool markChanged) {
  Params().Nickname = std::string(value);
  PrefsWriteRule::WriteString(ConstValue::_nickname, value, WriteOptions(markChanged, false));
}

void AdditionalParamsService::SetTelegramLink(bool value, bool markChanged) {
  Params().TelegramLink = value;
  PrefsWriteRule::WriteInt(ConstValue::_telegaLink, value ? 1 : 0, WriteOptions(markChanged, false));
}

// ---- the coming run ----

bool AdditionalParamsService::ItsOnline() { return Params().ItsOnline; }
bool AdditionalParamsService::ItsTrafficMode() { return Params().ItsTrafficMode; }
bool AdditionalParamsService::NoDamage() { return Params().NoDamage; }
float AdditionalParamsService::DamageFactor() { return Params().DamageFactor; }
ModeType AdditionalParamsService::CurrentMode() { return Params().CurrentMode; }
int AdditionalParamsService::EventId() { return Params().EventId; }
int AdditionalParamsService::OldTLEID() { return Params().OldTLEID; }
int AdditionalParamsService::NeedStarsToComplete() { return Params().NeedStarsToComplete; }
void AdditionalParamsService::SetItsOnline(bool value) { Params().ItsOnline = value; }
void AdditionalParamsService::SetItsTrafficMode(bool value) { Params().ItsTrafficMode = value; }
void AdditionalParamsService::SetNoDamage(bool value) { Params().NoDamage = value; }
void AdditionalParamsService::SetDamageFactor(float value) { Params().DamageFactor = value; }
void AdditionalParamsService::SetMode(ModeType mode) { Params().CurrentMode = mode; }
void AdditionalParamsService::SetEventId(int value) { Params().EventId = value; }
void AdditionalParamsService::SetOldTLEID(int value) { Params().OldTLEID = value; }
bool AdditionalParamsService::IsCurrentMode(ModeType mode) { return Params().CurrentMode == mode; }

// ---- start-up ----

void AdditionalParamsService::LoadPersisted() {
  if (PlayerPrefs::HasKey(ConstValue::_nickname)) {
    SetNickname(PlayerPrefs::GetString(ConstValue::_nickname), false);
  } else {
    // The upper limit is exclusive, so generated names run from "Player_0" to "Player_99998".
    const int number = engine::Random::Range(0, NicknameNumberLimit);
    SetNickname(std::string(NicknamePrefix) + std::to_string(number), false);
    // Set only where the name was generated; a nickname found in the store leaves this key alone.
    PlayerPrefs::SetInt(keyfirstName, 1);
  }

  if (PlayerPrefs::HasKey(ConstValue::_money)) {
    SetMoney(PlayerPrefs::GetInt(ConstValue::_money), false);
  } else {
    // Reached only while no money key exists. SetMoney below creates it with 5000, so later loads
    // take the other branch and do not report the starting money again.
    FirebaseAnalytic::MoreMoney(AddMoneyType::InGame, FirstRunMoney, false);
    SetMoney(FirstRunMoney, false);
  }

  // Without a stored key nothing is written, and the record keeps the value it already has.
  if (PlayerPrefs::HasKey(ConstValue::_puzzle)) SetPuzzle(PlayerPrefs::GetInt(ConstValue::_puzzle), false);

  // A missing key loads as false and is written back as 0, so both flag keys exist after the first
  // load.
  SetTelegramLink(StoredFlag(ConstValue::_telegaLink), false);
  SetDonate(StoredFlag(ConstValue::_donate), false);
}

void AdditionalParamsService::Prepare() {
  LoadPersisted();

  // The memory class is decided once per installation.
  if (!PlayerPrefs::HasKey(ConstValue::_lowDeviceKey)) {
    // The limit itself is not low: 3071 MB gives true, 3072 MB gives false.
    Params().LowDevice = engine::SystemInfo::systemMemorySize() < LowDeviceMemoryMb;
    PlayerPrefs::SetInt(ConstValue::_lowDeviceKey, Params().LowDevice ? 1 : 0);
  } else {
    Params().LowDevice = PlayerPrefs::GetInt(ConstValue::_lowDeviceKey, 1) == 1;
  }

  // The callback may run well after Prepare returns, which is why SendDeviceParameters checks the
  // flag again.
  if (PlayerPrefs::GetInt(ConstValue::_deviceParamsKey) != 1)
    FirebaseGate::WhenAvailable(&AdditionalParamsService::SendDeviceParameters);

  // CurrentMode, EventId and OldTLEID are not reset here.
  PlayerParams& params = Params();
  params.ItsOnline = false;
  params.ItsTrafficMode = false;
  params.NoDamage = false;
  params.DamageFactor = 1.0F;

  // Earlier versions stored the run values.
  for (std::string_view old : {ConstValue::_itsOnline, ConstValue::_itsTrafficMode, ConstValue::_damageFactor,
                               ConstValue::_noDamage})
    if (PlayerPrefs::HasKey(old)) PlayerPrefs::DeleteKey(old);

  // One save covers the loaded values written back, the memory class and the deleted keys.
  PlayerPrefs::Save();
}

// Nothing is left to do here: the values are static and Prepare has already loaded them.
void AdditionalParamsService::Initialize() {}
void AdditionalParamsService::Dispose() {}

// Covers only what LoadPersisted reads. The memory class and the settings of the coming run keep
// their present values.
void AdditionalParamsService::ReloadFromPrefs() {
  LoadPersisted();
  PlayerPrefs::Save();
}

std::string AdditionalParamsService::WidestResolutionText() {
  // Starting from zero with >= lets any real entry win: 1280x720, 1920x1080, 1920x1200 in that
  // order give "1920x1200".
  engine::Resolution widest{0, 0, 0};
  for (const engine::Resolution& r : engine::Screen::resolutions())
    if (r.width >= widest.width) widest = r;
  return engine::FormatString("{0}x{1}", widest.width, widest.height);
}

void AdditionalParamsService::SendDeviceParameters() {
  if (PlayerPrefs::GetInt(ConstValue::_deviceParamsKey) == 1) return;
  using engine::SystemInfo;
  const bool sent = FirebaseAnalytic::DeviceParams(SystemInfo::systemMemorySize(),
                                                   SystemInfo::processorType(), SystemInfo::processorCount(),
                                                   SystemInfo::graphicsMemorySize(), WidestResolutionText());
  // The flag stays unset, so the next start asks for the report again.
  if (!sent) return;
  PlayerPrefs::SetInt(ConstValue::_deviceParamsKey, 1);
  PlayerPrefs::Save();
}

}  // namespace tarn
