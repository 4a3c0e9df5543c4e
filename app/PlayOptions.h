#pragma once

// The options of `tarn play` and the checks they pass before a run touches anything:
// every number is finite and within its range, every choice one of its values. A
// refused option is one short line naming it, its value (cut) and what it takes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/DateTime.h"

namespace CLI {
class App;
}

namespace tarn::app {

struct PlayOptions {
  static constexpr double MinDt = 0.001;            // s
  static constexpr double MaxDt = 0.1;              // s
  static constexpr double MaxSeconds = 31'536'000;  // a year of simulated time
  static constexpr double CareerSeconds = 300.0;    // a career run's default length
  static constexpr double EventSeconds = 300.0;     // an event run's default length
  // The calendar a run may start on: every date the game reckons with (a year ahead
  // at most, counting the run's own length) stays inside the years it holds.
  static constexpr int FirstStartYear = 1970;
  static constexpr int LastStartYear = 9997;

  std::string mode = "free";
  double seconds = 120.0;
  std::int64_t frames = -1;  // below 0: run for `seconds`
  double dt = 1.0 / 60.0;
  std::uint32_t seed = 1;
  std::string data;
  std::string log;
  std::string logLevel = "info";
  std::string remoteConfig;  // a file or an http:// URL
  std::string analyticsUrl;
  bool analyticsUrlGiven = false;
  std::string probeUrls = "local";  // none, local or URL,URL,URL
  bool screen = false;
  std::string map = "Sunset";
  std::string car;                 // empty: the selected car
  std::string autopilot;           // player or reckless (free roam); empty: player
  std::string startTime;           // YYYY-MM-DDTHH:MM:SSZ; empty: the machine's clock
  std::string pace;                // fast or real; empty: after the servers the run talks to
  std::vector<std::string> press;  // controls to press (boot: once the menu is up; free: after the drive)
  std::string ads = "fill";        // the simulated ad SDK: fill, nofill or fail
  std::string attribution = "organic";  // the simulated attribution SDK's answer
  std::string account;                  // the device's games-services account; not given: none
  bool accountGiven = false;
  std::string cloud;      // the folder standing for the cloud; empty: beside the data folder
  std::string cloudHold;  // before-commit or after-commit; empty: no hold
  bool dev = false;       // the developer switch (a developer build only)
  std::string devIpUrls;  // PUBLIC,INFO: the region window's endpoints, with --dev only
  std::string devPublicIpUrl, devInfoIpUrl;

  // --mode online
  static constexpr int MinNickUnits = 3;  // UTF-16 units
  static constexpr int MaxNickUnits = 20;
  static constexpr double MaxChatDelay = MaxSeconds;
  struct ChatLine {
    double afterSeconds = 0.0;  // s after the car reached the road
    std::string text;
  };
  std::string server;    // HOST:PORT of the tarn-server
  std::string room;      // empty: the first open room, else a new one
  std::string password;  // never printed
  bool passwordGiven = false;
  int players = 0;  // 0: the map's most players
  std::string playersText;
  std::string nick;  // empty: the saved nickname
  bool nickGiven = false;
  std::vector<std::string> chatText;
  std::vector<ChatLine> chat;

  // As the command line wrote them, checked by Check.
  std::string secondsText, framesText, dtText, seedText;
  std::vector<std::string> pressText;

  // The frames the run plays.
  std::int64_t FrameCount() const;
};

// Adds the options of `play` to `command`, bound to `o`.
void AddPlayOptions(CLI::App& command, PlayOptions& o);

// Checks and converts what the command line gave; the refusal ("--dt: '0' is out of
// range (0.001 to 0.1)") when an option cannot be taken.
std::optional<std::string> Check(PlayOptions& o);

// "2025-06-01T12:00:00Z" exactly, and a date that exists.
std::optional<engine::DateTime> ParseStartTime(const std::string& text);

// The comma-separated probe endpoints.
std::vector<std::string> SplitProbeUrls(std::string_view option);

// Splits a --press value into names at its commas. A comma (or a quote, or a
// backslash) is part of a name when a backslash comes before it (`15\,000`) or when it
// is inside double or single quotes (`"15,000"`). Nothing when the value does not
// close a quote or ends with a lone backslash.
std::optional<std::vector<std::string>> SplitPressNames(std::string_view value);

// A value for an error line: at most 40 characters, an ellipsis when cut.
std::string Shown(std::string_view value);

}  // namespace tarn::app
