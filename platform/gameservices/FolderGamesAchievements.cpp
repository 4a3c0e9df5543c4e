/*
 * Keeps one account's achievement progress in a JSON file and answers callbacks through the
 * main-thread queue. Both kinds of report go through Update, which takes the account lock, reads
 * the whole file, lets a small function change one state and writes the whole file back before it
 * answers. States are not cached between calls, so a call sees what another process wrote under
 * the same lock. A completion that is new to the file travels with the answer and starts the
 * toast. Queued answers hold the shared Impl weakly: once it is gone the caller still gets its
 * answer, only without a toast.
 */
#include "platform/gameservices/FolderGamesAchievements.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>
#include <utility>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Time.h"
#include "engine/device/Clock.h"
#include "engine/io/DurableFile.h"
#include "platform/ads/SdkOverlay.h"
#include "platform/gameservices/internal/AccountLock.h"

namespace tarn::platform {

namespace fs = std::filesystem;

namespace {

constexpr const char* kStatesFile = "achievements.json";
// Counted in bytes; one longer id makes ParseAchievementList reject the whole list.
constexpr std::size_t kLongestId = 64;

// The defaults are also the starting point of an achievement without an entry: Update creates it
// from them on the first report.
struct StoredState {
  bool completed = false;
  std::int32_t currentSteps = 0;
  double percent = 0;
  std::int64_t lastReportedUtcMs = 0;
};
using States = std::map<std::string, StoredState, std::less<>>;

// The account's states; none when the file is there but unreadable (`error` says why),
// which is then never overwritten (what it held may be the player's).
std::optional<States> ReadStates(const fs::path& folder, std::string& error) {
  States states;
  const fs::path file = folder / kStatesFile;
  std::error_code ec;
  // A missing file is a valid start: the empty map lets the first report create the file, while
  // nullopt would make Update refuse it.
  if (!fs::exists(file, ec)) return states;
  try {
    std::ifstream in(file);
    const nlohmann::json root = nlohmann::json::parse(in);
    for (const nlohmann::json& entry : root.at("achievements")) {
      StoredState state;
      // value() falls back to its default when the key is absent; a string where a number belongs
      // throws instead and makes the whole file unreadable.
      state.completed = entry.value("completed", false);
      state.currentSteps = std::max(0, entry.value("currentSteps", 0));
      const double percent = entry.value("percent", 0.0);
      state.percent = std::isfinite(percent) ? std::clamp(percent, 0.0, 100.0) : 0.0;
      state.lastReportedUtcMs = entry.value("lastReportedUtcMs", std::int64_t{0});
      // A repeated id keeps its last entry; an entry without an id throws.
      states[entry.at("id").get<std::string>()] = state;
    }
  } catch (const std::exception& e) {
    error = "Unreadable " + file.string() + ", left as it is: " + e.what();
    return std::nullopt;
  }
  return states;
}

// Returns the reason when the replacement failed and nothing on success. It writes the whole map,
// including ids the current list does not name, so their progress survives a rewrite.
std::optional<std::string> WriteStates(const fs::path& folder, const States& states) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& [id, state] : states) {
    nlohmann::ordered_json entry;
    entry["id"] = id;
    entry["completed"] = state.completed;
    entry["currentSteps"] = state.currentSteps;
    entry["percent"] = state.percent;
    entry["lastReportedUtcMs"] = state.lastReportedUtcMs;
    list.push_back(std::move(entry));
  }
  nlohmann::ordered_json root;
  root["achievements"] = std::move(list);
  return engine::ReplaceFileDurably(folder / kStatesFile, root.dump());
}

}  // namespace

// All or nothing: one bad entry discards the list. A missing totalSteps means 1, a plain
// achievement.
std::optional<std::vector<FolderAchievementDefinition>> ParseAchievementList(std::string_view text,
                                                                             std::string* error) {
  std::vector<FolderAchievementDefinition> list;
  try {
    const nlohmann::json root = nlohmann::json::parse(text);
    for (const nlohmann::json& entry : root.at("achievements")) {
      FolderAchievementDefinition definition;
      definition.id = entry.at("id").get<std::string>();
      definition.totalSteps = entry.value("totalSteps", 1);
      // Caught just below, so an invalid entry and broken JSON reach the caller the same way.
      if (definition.id.empty() || definition.id.size() > kLongestId || definition.totalSteps < 1)
        throw std::runtime_error("invalid entry '" + definition.id + "'");
      list.push_back(std::move(definition));
    }
  } catch (const std::exception& e) {
    if (error != nullptr) *error = e.what();
    return std::nullopt;
  }
  return list;
}

// Has to be owned by a shared_ptr, because Answer takes a weak reference to it from
// weak_from_this.
struct FolderGamesAchievements::Impl : std::enable_shared_from_this<Impl> {
  std::vector<FolderAchievementDefinition> list;
  Account account;
  std::shared_ptr<engine::MainThreadQueue> mainThread;
  SdkOverlay toast;
  std::deque<std::string> toasts;  // the front one shows
  double toastEndsAt = 0;
  // Set only while a toast is showing or waiting; Announce registers a frame step when it is
  // empty.
  engine::Subscription toastStep;
  bool warnedUnreadable = false;

  // The pointer leads into `list`, which stays unchanged after construction.
  const FolderAchievementDefinition* Find(std::string_view id) const {
    const auto it = std::find_if(list.begin(), list.end(), [id](const auto& d) { return d.id == id; });
    return it == list.end() ? nullptr : &*it;
  }
  // An unset function counts as signed out.
  bool SignedIn() const { return account.signedIn && account.signedIn(); }
  // Under the account's lock; an unreadable file is reported once.
  std::optional<States> Read() {
    std::string error;
    std::optional<States> states = ReadStates(account.folder, error);
    if (!states && !warnedUnreadable) {
      warnedUnreadable = true;
      engine::Debug::LogWarning("[PlayGames] " + error);
    }
    // A good read arms the warning again, so a file that breaks later is reported too.
    if (states) warnedUnreadable = false;
    return states;
  }

  // Announces a new completion before it calls back, both in the same queued task.
  void Answer(ReportCallback completed, bool taken, std::optional<std::string> unlocked) {
    mainThread->Post(
        [weak = weak_from_this(), completed = std::move(completed), taken, unlocked = std::move(unlocked)] {
          if (unlocked) {
            if (const auto self = weak.lock()) self->Announce(*unlocked);
          }
          if (completed) completed(taken);
        });
  }

  // Toasts queue, as the platform's do: each shows for its 3 s in turn.
  void Announce(const std::string& id) {
    engine::Debug::Log("[PlayGames] Achievement unlocked: " + id);
    // Without an application there are no frame steps to end a toast, so the unlock is only
    // logged.
    if (engine::Application::Current() == nullptr) return;
    toasts.push_back(id);
    // A size of 1 means nothing was showing. Otherwise the frame step shows this one when its turn
    // comes.
    if (toasts.size() == 1) ShowFront();
    if (!toastStep) {
      toastStep = engine::Application::Require().AddFrameStep([this] {
        // With two unlocks at 10.0 s the first shows until 13.0; the first frame from then on
        // shows the second and sets its end 3 s after that frame.
        if (engine::Time::unscaledTimeAsDouble() < toastEndsAt) return;
        toasts.pop_front();
        if (!toasts.empty()) {
          ShowFront();
          return;
        }
        toast.Hide();
        toastStep = {};
      });
    }
  }
  void ShowFront() {
    toast.Show("AchievementToast", "Achievement unlocked: " + toasts.front());
    toastEndsAt = engine::Time::unscaledTimeAsDouble() + ToastSeconds;
  }

  // Applies `change` to the achievement's state under the account's lock; the answer
  // says whether the platform took it and names a new completion.
  template <class Change>
  void Update(const std::string& id, ReportCallback completed, Change change) {
    const FolderAchievementDefinition* definition = Find(id);
    if (definition == nullptr || !SignedIn()) {
      Answer(std::move(completed), false, std::nullopt);
      return;
    }
    // Held until return, across read, change and write. If it were released in between, a report
    // from another device could be overwritten with the older map.
    AccountLock lock(account.folder);
    std::optional<States> states = lock.held() ? Read() : std::nullopt;
    if (!states) {
      Answer(std::move(completed), false, std::nullopt);
      return;
    }
    StoredState& state = (*states)[id];
    const StoredState before = state;
    // A refused change leaves before the write, so an entry created just above never reaches the
    // file.
    if (!change(*definition, state)) {
      Answer(std::move(completed), false, std::nullopt);
      return;
    }
    // Compared with the state before the change, so reporting 100 percent again brings no second
    // toast.
    const bool newlyCompleted = state.completed && !before.completed;
    state.lastReportedUtcMs = engine::Clock::UtcNow().ToUnixTimeMilliseconds();
    // The unlock is named only after the write succeeded; a failed write answers false and shows
    // no toast.
    if (const auto error = WriteStates(account.folder, *states)) {
      engine::Debug::LogWarning("[PlayGames] Achievement " + id + " not stored: " + *error);
      Answer(std::move(completed), false, std::nullopt);
      return;
    }
    Answer(std::move(completed), true, newlyCompleted ? std::optional<std::string>(id) : std::nullopt);
  }
};

FolderGamesAchievements::FolderGamesAchievements(std::vector<FolderAchievementDefinition> list,
                                                 Account account,
                                                 std::shared_ptr<engine::MainThreadQueue> mainThread)
    : impl_(std::make_shared<Impl>()) {
  impl_->list = std::move(list);
  impl_->account = std::move(account);
  impl_->mainThread = std::move(mainThread);
}

FolderGamesAchievements::~FolderGamesAchievements() = default;

// Answers one state per entry of the list, in list order, with defaults where the file has none.
// Without sign-in, lock or readable file the answer is empty, which differs from a list without
// progress.
void FolderGamesAchievements::LoadAchievements(LoadCallback completed) {
  std::optional<std::vector<AchievementState>> answer;
  if (impl_->SignedIn()) {
    std::optional<States> states;
    {
      AccountLock lock(impl_->account.folder);
      if (lock.held()) states = impl_->Read();
    }
    if (states) {
      answer.emplace();
      for (const FolderAchievementDefinition& definition : impl_->list) {
        AchievementState state;
        state.id = definition.id;
        if (const auto it = states->find(definition.id); it != states->end()) {
          state.completed = it->second.completed;
          state.percentCompleted = it->second.percent;
          state.lastReportedDate = engine::DateTime::FromUnixTimeMilliseconds(it->second.lastReportedUtcMs);
        }
        answer->push_back(std::move(state));
      }
    }
  }
  impl_->mainThread->Post([completed = std::move(completed), answer = std::move(answer)] {
    if (completed) completed(answer);
  });
}

// The stored percent only rises here: 30 reported after 50 leaves 50. On an incremental
// achievement the percent also raises the steps, rounded down: 40 percent of 8 steps is 3.2, so 3.
void FolderGamesAchievements::ReportProgress(const std::string& id, double percent,
                                             ReportCallback completed) {
  impl_->Update(id, std::move(completed),
                [percent](const FolderAchievementDefinition& definition, StoredState& state) {
                  // NaN has to be refused before the clamp, which would pass it through.
                  if (!std::isfinite(percent)) return false;
                  const double clamped = std::clamp(percent, 0.0, 100.0);
                  state.percent = std::max(state.percent, clamped);
                  if (definition.totalSteps > 1) {
                    const auto steps =
                        static_cast<std::int32_t>(std::floor(state.percent * definition.totalSteps / 100.0));
                    state.currentSteps = std::max(state.currentSteps, std::min(steps, definition.totalSteps));
                  }
                  if (clamped >= 100.0) {
                    state.completed = true;
                    state.currentSteps = definition.totalSteps;
                  }
                  return true;
                });
}

// Steps only rise and are limited to the total; the percent is then derived from them, so 5 of 20
// steps store 25.
void FolderGamesAchievements::SetStepsAtLeast(const std::string& id, std::int32_t steps,
                                              ReportCallback completed) {
  impl_->Update(id, std::move(completed),
                [steps](const FolderAchievementDefinition& definition, StoredState& state) {
                  if (definition.totalSteps <= 1) return false;
                  const std::int32_t target = std::clamp(steps, 0, definition.totalSteps);
                  state.currentSteps = std::max(state.currentSteps, target);
                  state.percent = 100.0 * state.currentSteps / definition.totalSteps;
                  if (state.currentSteps >= definition.totalSteps) state.completed = true;
                  return true;
                });
}

// Reads the file at once instead of through the queue. Ids come in map order and may include some
// the list does not name; a failed lock or an unreadable file also gives an empty result.
std::vector<std::string> FolderGamesAchievements::CompletedIds() const {
  std::vector<std::string> ids;
  if (!impl_->SignedIn()) return ids;
  std::optional<States> states;
  {
    AccountLock lock(impl_->account.folder);
    if (lock.held()) states = impl_->Read();
  }
  if (!states) return ids;
  for (const auto& [id, state] : *states)
    if (state.completed) ids.push_back(id);
  return ids;
}

}  // namespace tarn::platform
