/*
 * Declares the play command's options to CLI11 and turns what was typed into values a run can use.
 * AddPlayOptions binds each option to a PlayOptions field, with numbers kept as text, and Check
 * must run after the parse to convert that text, fill in the values that depend on the mode and
 * test how options combine. The helpers share one convention: an empty optional means accepted, a
 * string is the refusal to print. Check stops at the first refusal. FrameCount relies on the
 * seconds, frames and dt that Check settles.
 */
#include "PlayOptions.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <variant>

#include "CloudAccount.h"
#include "HttpUrl.h"
#include "Pacer.h"
#include "engine/text/Utf8.h"
#include "game/base/ShownPeerText.h"
#include "game/devtools/switch/DeveloperSwitch.h"
#include "game/scene/hud/ChatSystem.h"
#include "platform/ads/SimulatedAttribution.h"
#include "platform/ads/SimulatedMediation.h"
#include "platform/gameservices/FolderGamesClient.h"
#include "platform/multiplayer/EnetTransport.h"

namespace tarn::app {

namespace {

// Counted in bytes, not characters, and includes the three dots of a cut value.
constexpr std::size_t kShownLength = 40;
// A probe list has exactly this many endpoints; the --probe-urls help gives the role of each by
// its position.
constexpr std::size_t kProbeCount = 3;

// Formats a range's limits for a refusal. Ten significant digits keep 4294967295, the largest
// seed, in full, where a plain %g would print 4.29497e+09; 0.001 still comes out as 0.001.
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

// Builds the line that the checks return: option, cut value, reason, then the accepted values in
// brackets unless `range` is empty. For example, --pace slow gives "--pace: 'slow' is not a pace
// (fast or real)". The value is echoed, so text that must stay out of the output may not be passed
// here.
std::string Refusal(std::string_view option, std::string_view value, std::string_view why,
                    std::string_view range) {
  std::string line = std::string(option) + ": '" + Shown(value) + "' " + std::string(why);
  if (!range.empty()) line += " (" + std::string(range) + ")";
  return line;
}

// A decimal number written in full; nothing when the text is not one.
std::optional<double> ParseNumber(const std::string& text) {
  // strtod skips leading white space by itself, so " 5" has to be refused here. The cast matters
  // because isspace is undefined for a negative char.
  if (text.empty() || std::isspace(static_cast<unsigned char>(text.front())) != 0) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(text.c_str(), &end);
  // The whole text must be used up: "12s" stops at the s and is refused, as is text with no number
  // at all, where end stays at the start. A number too large for a double comes back as infinity,
  // which the callers' range tests turn down.
  if (end != text.c_str() + text.size()) return std::nullopt;
  return value;
}

// A number within [low, high]; the refusal otherwise. `text` empty: not given.
std::optional<std::string> CheckNumber(std::string_view option, const std::string& text, double low,
                                       double high, double& into) {
  // An option not given leaves `into` untouched, which is how the defaults survive, including
  // those Check picks by mode just before calling.
  if (text.empty()) return std::nullopt;
  const std::string range = Number(low) + " to " + Number(high);
  const std::optional<double> value = ParseNumber(text);
  // strtod also reads "nan", which would compare false with both limits; testing it here gives it
  // the fitting message rather than "out of range".
  if (!value || std::isnan(*value)) return Refusal(option, text, "is not a number", range);
  if (!(*value >= low && *value <= high)) return Refusal(option, text, "is out of range", range);
  into = *value;
  return std::nullopt;
}

// A whole number within [low, high]; the refusal otherwise.
template <class Int>
std::optional<std::string> CheckWhole(std::string_view option, const std::string& text, double low,
                                      double high, Int& into) {
  // As in CheckNumber, empty text keeps the value already in `into`.
  if (text.empty()) return std::nullopt;
  const std::string range = Number(low) + " to " + Number(high);
  const std::optional<double> value = ParseNumber(text);
  if (!value || std::isnan(*value)) return Refusal(option, text, "is not a number", range);
  // The character test also turns down whole values in another notation: "60.0" and "1e3" are
  // refused although both are whole.
  if (*value != std::floor(*value) || text.find_first_not_of("+-0123456789") != std::string::npos)
    return Refusal(option, text, "is not a whole number", range);
  // The range test has to come before the cast, since converting a double that does not fit the
  // integer type is undefined. Callers must therefore pass limits that Int can hold.
  if (!(*value >= low && *value <= high)) return Refusal(option, text, "is out of range", range);
  into = static_cast<Int>(*value);
  return std::nullopt;
}

// Accepts the two words as they are, otherwise a list in which each piece is an absolute URL. The
// list is only checked here, not stored: o.probeUrls keeps the text, and SplitProbeUrls can cut it
// again.
std::optional<std::string> CheckProbeUrls(const std::string& option) {
  if (option == "none" || option == "local") return std::nullopt;
  const std::vector<std::string> urls = SplitProbeUrls(option);
  // Both the count and each URL must pass. An empty piece counts too, so a stray comma after three
  // URLs makes four and the list is refused.
  bool ok = urls.size() == kProbeCount;
  for (const std::string& url : urls) ok = ok && IsAbsoluteHttpUrl(url);
  if (ok) return std::nullopt;
  return Refusal("--probe-urls", option,
                 "is not none, local or three absolute http:// or https:// URLs separated by commas", "");
}

}  // namespace

// A value of up to 40 bytes is returned whole; a longer one keeps at most 37 bytes plus the dots.
std::string Shown(std::string_view value) {
  if (value.size() <= kShownLength) return std::string(value);
  // Starts at 37 and steps back while the first byte left out is a UTF-8 continuation byte. With a
  // three-byte character starting at byte 36, byte 37 is a continuation, so the cut moves to 36
  // and the character is dropped whole.
  std::size_t cut = kShownLength - 3;
  // Never inside a UTF-8 sequence.
  while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0U) == 0x80U) --cut;
  return std::string(value.substr(0, cut)) + "...";
}

// A frame count of 0 or more wins over seconds; the default of -1 means that none was given. Call
// it after Check, which converts the texts and keeps dt at 0.001 or more, so the division is
// sound.
std::int64_t PlayOptions::FrameCount() const {
  if (frames >= 0) return frames;
  // Rounds rather than truncates because a dt such as 1/60 has no exact double, and a quotient
  // just under a whole number would lose a frame. The defaults give 120 / (1/60) = 7200 frames.
  return static_cast<std::int64_t>(std::llround(seconds / dt));
}

// Accepts one fixed layout only: the length and separators are tested first, then the digits, and
// last the date itself by building it. It does not limit the years; Check does that, with a
// message of its own.
std::optional<engine::DateTime> ParseStartTime(const std::string& text) {
  if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
      text[16] != ':' || text[19] != 'Z')
    return std::nullopt;
  // These are all the positions between the separators. Testing them keeps signs and spaces, which
  // stoi would accept, out of the fields, and means that stoi below always finds a number of at
  // most four digits.
  for (std::size_t i : {0U, 1U, 2U, 3U, 5U, 6U, 8U, 9U, 11U, 12U, 14U, 15U, 17U, 18U})
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  auto number = [&](std::size_t at, std::size_t length) { return std::stoi(text.substr(at, length)); };
  try {
    return engine::DateTime(number(0, 4), number(5, 2), number(8, 2), number(11, 2), number(14, 2),
                            number(17, 2), engine::DateTimeKind::Utc);
  } catch (const std::out_of_range&) {
    // The fields can be all digits and still name no date; the constructor's out_of_range then
    // becomes the same empty result as a wrong layout.
    return std::nullopt;
  }
}

// Empty pieces are kept, so the size of the result is always the number of commas plus one, and an
// empty option gives one empty string. CheckProbeUrls counts on this.
std::vector<std::string> SplitProbeUrls(std::string_view option) {
  std::vector<std::string> urls;
  std::size_t start = 0;
  // The test is <= so that a trailing comma still yields its empty last piece: for "a,b," start
  // reaches 4, the size, an empty string is added, and start becomes 5 and ends the loop.
  while (start <= option.size()) {
    std::size_t comma = option.find(',', start);
    if (comma == std::string_view::npos) comma = option.size();
    urls.emplace_back(option.substr(start, comma - start));
    start = comma + 1;
  }
  return urls;
}

// Walks the value once, holding the name so far and the open quote, if there is one. For example,
// `15\,000,"a,b"` gives the names 15,000 and a,b. Empty names are returned as they are; refusing
// them is left to Check.
std::optional<std::vector<std::string>> SplitPressNames(std::string_view value) {
  std::vector<std::string> names;
  std::string name;
  char quote = '\0';
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    // Tested before the quotes, so a backslash works inside them too and can put the closing
    // quote's own character into a name. The character after it is taken literally, whatever it
    // is.
    if (c == '\\') {
      if (++i == value.size()) return std::nullopt;
      name += value[i];
    } else if (quote != '\0') {
      // Only the kind of quote that opened the part closes it; the other kind is an ordinary
      // character inside. A quote does not end the name, so `a"b,c"d` is the single name ab,cd.
      if (c == quote) {
        quote = '\0';
      } else {
        name += c;
      }
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == ',') {
      names.push_back(std::move(name));
      // A moved-from string has an unspecified value, so it is cleared before the next name is
      // gathered.
      name.clear();
    } else {
      name += c;
    }
  }
  if (quote != '\0') return std::nullopt;
  // The last name has no comma after it and is added here; an empty value therefore gives one
  // empty name, not an empty list.
  names.push_back(std::move(name));
  return names;
}

namespace {
// Declared ahead because Check calls it and its body comes after Check.
std::optional<std::string> CheckOnline(PlayOptions& o);

// The endpoints may carry a key in their path or query, so a refusal never quotes them.
std::optional<std::string> CheckDeveloper(PlayOptions& o) {
  // Asked first, so that in a build without the developer tools --dev itself is refused, whatever
  // the mode or the endpoints.
  if (o.dev && !DeveloperSwitch::BuildHasDevtools)
    return std::string("--dev needs a developer build (-DTARN_DEVTOOLS=ON)");
  if (o.mode == "studio" && !o.dev) return std::string("--mode studio: needs --dev");
  if (o.devIpUrls.empty()) return std::nullopt;
  if (!o.dev) return std::string("--dev-ip-urls: is for --dev only");
  const std::size_t comma = o.devIpUrls.find(',');
  const std::string publicUrl = o.devIpUrls.substr(0, comma);
  // Only the first comma separates, so a later one stays part of the second URL. The npos case
  // needs its own branch: npos + 1 wraps to 0 and would take the whole text as the second URL.
  const std::string infoUrl = comma == std::string::npos ? std::string() : o.devIpUrls.substr(comma + 1);
  if (comma == std::string::npos || !IsHttpsOrLoopbackUrl(publicUrl) || !IsHttpsOrLoopbackUrl(infoUrl))
    return std::string("--dev-ip-urls: takes PUBLIC,INFO, two https:// URLs (http:// only to this machine)");
  // Both fields are written only once both URLs have passed, so they are filled together or left
  // empty.
  o.devPublicIpUrl = publicUrl;
  o.devInfoIpUrl = infoUrl;
  return std::nullopt;
}
}  // namespace

// Returns the first refusal, or nothing once all the checks pass. Fields are converted along the
// way, so after a refusal `o` may be half converted and should not be used for a run. The order
// matters in places: dt before the frame limit, the mode's default length before --seconds, the
// device before the inputs of --press.
std::optional<std::string> Check(PlayOptions& o) {
  if (o.mode != "boot" && o.mode != "free" && o.mode != "career" && o.mode != "event" && o.mode != "chase" &&
      o.mode != "patrol" && o.mode != "online" && o.mode != "hunting" && o.mode != "studio")
    return Refusal("--mode", o.mode, "is not a mode",
                   "boot, free, career, event, chase, patrol, online, hunting or studio");
  // The duel lives on the straight highways only.
  if (o.mode == "hunting" && o.map != "Free" && o.map != "Night" && o.map != "Sunset" && o.map != "Miami")
    return std::string("--mode hunting needs a straight map (Free, Night, Sunset, Miami)");
  // Comes before the lengths because the limit of --frames is worked out from the checked dt.
  if (auto refused = CheckNumber("--dt", o.dtText, PlayOptions::MinDt, PlayOptions::MaxDt, o.dt))
    return refused;
  // A longer default for these modes applies only when neither length was given. It must be set
  // before --seconds is checked, as that check leaves o.seconds alone when its text is empty.
  if (o.secondsText.empty() && o.framesText.empty() &&
      (o.mode == "career" || o.mode == "chase" || o.mode == "patrol" || o.mode == "studio"))
    o.seconds = PlayOptions::CareerSeconds;
  if (o.secondsText.empty() && o.framesText.empty() && o.mode == "hunting")
    o.seconds = PlayOptions::HuntingSeconds;
  if (o.secondsText.empty() && o.framesText.empty() && o.mode == "event")
    o.seconds = PlayOptions::EventSeconds;
  // The patrol is played in the police car: there is no car to choose.
  if (!o.car.empty() && o.mode == "patrol") return Refusal("--car", o.car, "is not for --mode patrol", "");
  if (auto refused = CheckNumber("--seconds", o.secondsText, 0.0, PlayOptions::MaxSeconds, o.seconds))
    return refused;
  // The frame limit is the same year of simulated time expressed in frames, so it moves with dt: a
  // dt of 0.1 allows 315360000 frames.
  const double maxFrames = std::floor(PlayOptions::MaxSeconds / o.dt);
  if (auto refused = CheckWhole("--frames", o.framesText, 1.0, maxFrames, o.frames)) return refused;
  // The upper limit is the largest value of the 32-bit seed, which a double holds exactly, so the
  // conversion cannot overflow.
  if (auto refused = CheckWhole("--seed", o.seedText, 0.0, 4294967295.0, o.seed)) return refused;
  if (!o.startTime.empty()) {
    const std::string range = std::to_string(PlayOptions::FirstStartYear) + "-01-01T00:00:00Z to " +
                              std::to_string(PlayOptions::LastStartYear) + "-12-31T23:59:59Z";
    const std::optional<engine::DateTime> start = ParseStartTime(o.startTime);
    if (!start) return Refusal("--start-time", o.startTime, "is not a date as YYYY-MM-DDTHH:MM:SSZ", range);
    // A real date outside these years is told apart from text that is no date, so the user learns
    // which of the two to correct.
    if (start->Year() < PlayOptions::FirstStartYear || start->Year() > PlayOptions::LastStartYear)
      return Refusal("--start-time", o.startTime, "is out of range", range);
  }
  if (auto refused = CheckProbeUrls(o.probeUrls)) return refused;
  if (!o.pace.empty() && !ParsePace(o.pace))
    return Refusal("--pace", o.pace, "is not a pace", "fast or real");
  if (o.logLevel != "info" && o.logLevel != "debug")
    return Refusal("--log-level", o.logLevel, "is not a level", "info or debug");
  // Tests the flag, not the text, so an empty --analytics-url "" is checked like any other value
  // instead of passing as not given. --account and --nick work the same way.
  if (o.analyticsUrlGiven && !IsAbsoluteHttpUrl(o.analyticsUrl))
    return Refusal("--analytics-url", o.analyticsUrl,
                   "is not an absolute http:// or https:// URL with a host", "");
  if (o.accountGiven && !platform::FolderGamesClient::IsValidName(o.account))
    return Refusal("--account", o.account, "is not an account name", "1 to 64 of A-Z, a-z, 0-9, _ and -");
  if (!ParseCloudHold(o.cloudHold))
    return Refusal("--cloud-hold", o.cloudHold, "is not a step", "before-commit or after-commit");
  const std::optional<InputDevice> device = ParseInputDevice(o.input);
  if (!device) return "--input takes touch, keyboard or gamepad, not '" + Shown(o.input) + "'";
  o.device = *device;
  // Rebuilt from pressText each time, so checking the same options twice does not double the
  // presses. Names from several --press values are joined in the order given.
  o.press.clear();
  for (const std::string& value : o.pressText) {
    const auto names = SplitPressNames(value);
    if (!names) return Refusal("--press", value, "leaves a quote open or ends with a lone backslash", "");
    for (const std::string& name : *names) {
      if (name.empty())
        return Refusal("--press", value, "names an empty control", "NAME,NAME,...; see README for commas");
      o.press.push_back(name);
    }
  }
  // A non-empty press list means that pressText has at least one value, so front() is valid here.
  if (!o.press.empty() && o.mode != "boot" && o.mode != "free")
    return Refusal("--press", o.pressText.front(), "is for --mode boot or free only", "");
  for (const std::string& name : o.press) {
    // Names that are not device inputs are screen controls and are not tested further here.
    if (!IsDeviceInput(name)) continue;
    if (o.mode != "boot") return "--press: " + Shown(name) + ": inputs are for --mode boot only";
    // Parsed against o.device, which was set above from --input. Only the refusal is looked at;
    // the parsed input is dropped, and o.press keeps the name as text.
    const auto input = ParseDeviceInput(name, o.device);
    if (const auto* refused = std::get_if<std::string>(&input)) return "--press: " + *refused;
  }
  if (!platform::ParseSimulatedFill(o.ads))
    return Refusal("--ads", o.ads, "is not an answer", "fill, nofill or fail");
  if (!platform::ParseSimulatedAttribution(o.attribution))
    return Refusal("--attribution", o.attribution, "is not an answer",
                   "organic, paid, partial, ad-id-only or no-answer");
  if (!o.autopilot.empty() && o.autopilot != "player" && o.autopilot != "reckless")
    return Refusal("--autopilot", o.autopilot, "is not a driver", "player or reckless");
  if (!o.autopilot.empty() && o.mode != "free")
    return Refusal("--autopilot", o.autopilot, "is for --mode free only", "");
  // The checks that tie several options together come last, after the mode and the single values
  // have been accepted.
  if (auto refused = CheckDeveloper(o)) return refused;
  return CheckOnline(o);
}

namespace {

// Outside online mode it refuses the room options, so that none is silently ignored; in online
// mode it requires the server and converts players and chat. The flags passwordGiven and nickGiven
// catch even an empty value.
std::optional<std::string> CheckOnline(PlayOptions& o) {
  const bool online = o.mode == "online";
  // A password is never echoed, not even in a refusal.
  if (!online) {
    if (!o.server.empty()) return Refusal("--server", o.server, "is for --mode online only", "");
    if (!o.room.empty()) return Refusal("--room", o.room, "is for --mode online only", "");
    if (o.passwordGiven) return "--password: is for --mode online only";
    if (!o.playersText.empty()) return Refusal("--players", o.playersText, "is for --mode online only", "");
    if (o.nickGiven) return Refusal("--nick", o.nick, "is for --mode online only", "");
    if (!o.chatText.empty()) return Refusal("--chat", o.chatText.front(), "is for --mode online only", "");
    return std::nullopt;
  }
  if (o.server.empty()) return std::string("--server: --mode online needs the room server as HOST:PORT");
  platform::mp::ServerSettings settings;
  // Cleared first so that a port still at 0 after the parse shows that the address gave no usable
  // one, and it is refused.
  settings.port = 0;
  if (!platform::mp::ParseServerAddress(o.server, settings) || settings.host.empty() || settings.port == 0)
    return Refusal("--server", o.server, "is not a server", "HOST:PORT");
  // Without --players the value stays 0, below the accepted range, which stands for the map's own
  // limit.
  if (auto refused = CheckWhole("--players", o.playersText, 1.0, 10.0, o.players)) return refused;
  if (o.nickGiven) {
    // The length is counted in UTF-16 units, so a character outside the basic plane, such as most
    // emoji, takes two of the 20.
    const int units = Utf16Units(o.nick);
    if (!engine::utf8::IsValid(o.nick) || units < PlayOptions::MinNickUnits ||
        units > PlayOptions::MaxNickUnits)
      return Refusal("--nick", o.nick, "is not a nickname", "3 to 20 characters");
  }
  o.chat.clear();
  for (const std::string& value : o.chatText) {
    // Only the first colon separates, so the text may hold more of them: "5:see you: now" sends
    // "see you: now" after 5 seconds.
    const std::size_t colon = value.find(':');
    const std::optional<double> after =
        colon == std::string::npos ? std::nullopt : ParseNumber(value.substr(0, colon));
    const std::string text = colon == std::string::npos ? std::string() : value.substr(colon + 1);
    // The negated range test also refuses "nan", which ParseNumber lets through and for which each
    // comparison is false. A line with no colon has no time and fails at the first condition.
    if (!after || !(*after >= 0.0 && *after <= PlayOptions::MaxChatDelay) || text.empty() ||
        !engine::utf8::IsValid(text) || engine::utf8::Count(text) > ChatSystem::InputLimit)
      return Refusal("--chat", value, "is not a line",
                     "S:TEXT, S seconds after the road, 1 to 100 characters");
    o.chat.push_back({*after, text});
  }
  return std::nullopt;
}

}  // namespace

// CLI11 keeps references to the fields and the callbacks capture `o`, so `o` must outlive the
// parse. Numbers are bound to their text fields, which leaves conversion, range and wording to
// Check. Where capture_default_str is used, the help shows the value the field holds at this
// moment, so defaults must be in place before the call.
void AddPlayOptions(CLI::App& play, PlayOptions& o) {
  play.add_option("--mode", o.mode,
                  "What to play: free (free roam on a highway), career (the career's next stage), event (the "
                  "weekly event running today), chase (flee the police), patrol (catch a racer in the police "
                  "car), online (a room on a room server), hunting (free roam with the hunting duels on a "
                  "straight map), studio (photograph the catalogue's cars, with --dev) or boot (start the "
                  "game as a device does)")
      ->capture_default_str();
  play.add_option(
          "--map", o.map,
          "The map of free roam, a created room, the chase, the patrol or the hunting duels: Free, Night, "
          "Sunset, Snow, "
          "LongCircle, "
          "ShortCircle, AutumnDrift, Miami or NightTokyo")
      ->capture_default_str();
  play.add_option(
      "--car", o.car,
      "The car to drive, a catalogue key, for this run only (default: the selected car); with --mode "
      "studio, the one car to photograph");
  play.add_option("--autopilot", o.autopilot,
                  "With --mode free, who drives: player (the runner's driver, who passes slower cars) or "
                  "reckless (keeps its lane and speed and never brakes, so it hits the first slower car) "
                  "(default: player)");
  play.add_option("--start-time", o.startTime,
                  "The game's calendar at start, YYYY-MM-DDTHH:MM:SSZ from 1970 to 9997 (default: the "
                  "machine's clock)");
  auto* seconds = play.add_option(
      "--seconds", o.secondsText,
      "Stop after S simulated seconds, 0 to 31536000 (default 120; career, event, chase, patrol and "
      "hunting 300)");
  auto* frames = play.add_option("--frames", o.framesText, "Stop after N frames, at least 1, a year at most");
  // CLI11 itself rejects a command line with both, so Check never has to choose between them.
  frames->excludes(seconds);
  play.add_option("--dt", o.dtText, "The length of one frame in seconds, 0.001 to 0.1 (default 1/60)");
  play.add_option("--data", o.data, "The data folder (default $XDG_DATA_HOME/tarn-racing)");
  play.add_option("--log", o.log,
                  "The log file (default tarn.log in the data folder, the previous kept as tarn.log.1); "
                  "- sends every line to standard error");
  play.add_option("--log-level", o.logLevel,
                  "info, or debug to log the remote configuration's documents in full")
      ->capture_default_str();
  play.add_flag("--screen", o.screen, "Print what the screen shows whenever it changes");
  play.add_option(
      "--press", o.pressText,
      "With --mode boot: press these controls in turn once the menu is up; with --mode free, once "
      "--seconds have passed on the road (or a crash's buttons unlock). Each is named by its "
      "screen caption or object name (NAME,NAME,...; a comma inside a name as \\, or in quotes); with "
      "--mode boot also inputs: pad:A, pad:Right@1, key:Tab, key:LeftShift+Tab, key:Back (see README)");
  play.add_option(
          "--input", o.input,
          "The device played with, in every mode: touch (a phone, played by taps), keyboard (the Play "
          "Games app on a PC with a hardware keyboard) or gamepad (an Android TV with a pad plugged "
          "in); with keyboard or gamepad the runner reaches each control by the focus, never by a tap")
      ->capture_default_str();
  play.add_option("--ads", o.ads, "How the simulated ad SDK answers: fill, nofill or fail")
      ->capture_default_str();
  play.add_option(
          "--attribution", o.attribution,
          "How the simulated attribution SDK answers: organic, paid, partial, ad-id-only or no-answer")
      ->capture_default_str();
  play.add_option("--seed", o.seedText,
                  "The seed of the game's random generator, 0 to 4294967295 (default 1)");
  play.add_option("--remote-config", o.remoteConfig,
                  "Remote configuration: a JSON file or an http:// URL of parameter names and their texts "
                  "(default: no server, cached or built-in values)");
  play.add_option("--analytics-url", o.analyticsUrl,
                  "Post analytics events to this http:// or https:// URL instead of appending them to "
                  "analytics.jsonl; those not yet taken wait in analytics-pending.jsonl")
      ->each([&o](const std::string&) { o.analyticsUrlGiven = true; });
  play.add_option("--pace", o.pace,
                  "How simulated time runs: fast plays frames back to back, real keeps it on the wall clock "
                  "(default: real when the run talks to a server, --remote-config with an http:// source or "
                  "--analytics-url, else fast)");
  play.add_option("--probe-urls", o.probeUrls,
                  "Connectivity probes: local (the default: the runner's own loopback endpoints), none for a "
                  "device without network, or URL,URL,URL (two answering 204, then one answering 200 with "
                  "text), for example the public check endpoints")
      ->capture_default_str();
  play.add_option("--account", o.account,
                  "The device's games-services account, 1 to 64 of A-Z, a-z, 0-9, _ and - (default: none, "
                  "sign-in is cancelled and there is no cloud)")
      ->each([&o](const std::string&) { o.accountGiven = true; });
  play.add_option(
      "--cloud", o.cloud,
      "The folder standing for the cloud, shared by the data folders of one account (default: the "
      "folder cloud beside the data folder)");
  play.add_option("--server", o.server, "With --mode online: the tarn-server to play on, as HOST:PORT");
  play.add_option("--room", o.room,
                  "With --mode online: the room to join, or to create when it is not listed (default: the "
                  "first listed room with places and no password, else a new one)");
  play.add_option("--password", o.password,
                  "With --mode online: the password a locked room is joined with, or a new room is given")
      ->each([&o](const std::string&) { o.passwordGiven = true; });
  play.add_option("--players", o.playersText,
                  "With --mode online: the most players of a room the run creates, 1 to 10 (default: the "
                  "map's most)");
  play.add_option("--nick", o.nick, "With --mode online: the nickname for this run, 3 to 20 characters")
      ->each([&o](const std::string&) { o.nickGiven = true; });
  play.add_option("--chat", o.chatText,
                  "With --mode online: S:TEXT sends TEXT to the room's chat S seconds after the car reached "
                  "the road (repeatable)");
  play.add_flag("--dev", o.dev,
                "The developer switch: the \"Dev\" button, the hidden menu and the developer overlays "
                "(a developer build only)");
  play.add_option("--dev-ip-urls", o.devIpUrls,
                  "With --dev: PUBLIC,INFO, the region window's public-address and address-information "
                  "endpoints (https://, or http:// to this machine)");
  play.add_option(
      "--cloud-hold", o.cloudHold,
      "Stop the process (SIGSTOP) at the run's first saved-game commit that writes, before-commit "
      "or after-commit, with no lock held; kill -CONT goes on");
}

}  // namespace tarn::app
