/*
 * Stores saved games as versioned pairs of files in an account folder, so that several processes
 * can share them as they would a cloud service. An open reads the slot and hands out metadata
 * carrying the bytes and version it saw; a commit is written only while the cloud still holds that
 * version. A commit that comes too late goes to a separate unsynced folder, and the next open
 * raises it as a conflict, whose resolver writes through the same version check. Sign-in has to
 * come before an open, and an opened metadata takes one commit. Callbacks are answered through the
 * main-thread queue.
 */
#include "platform/gameservices/FolderGamesClient.h"

#include <csignal>
#include <fstream>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <system_error>
#include <utility>

#include "engine/core/Debug.h"
#include "engine/device/Clock.h"
#include "engine/io/DurableFile.h"
#include "engine/text/EnumNames.h"
#include "platform/gameservices/internal/AccountLock.h"

namespace tarn::platform {

namespace fs = std::filesystem;
using Hold = FolderGamesOptions::Hold;

namespace {

// One stored version of a slot.
struct Stored {
  std::int64_t version = 0;  // 0: never written
  std::string description;
  std::int64_t lastModifiedUtcMs = 0;
  std::int64_t playedTimeMs = 0;
  SavedGameBytes data;
};

// A snapshot of the slot as it was read, bytes included. Its version is what a later commit
// compares with the cloud's, and the open flag decides whether reading and committing are allowed.
class FolderMetadata : public ISavedGameMetadata {
 public:
  FolderMetadata(std::string filename, Stored stored, bool open)
      : filename_(std::move(filename)), stored_(std::move(stored)), open_(open) {}

  const std::string& Filename() const override { return filename_; }
  engine::DateTime LastModifiedTimestamp() const override {
    return engine::DateTime::FromUnixTimeMilliseconds(stored_.lastModifiedUtcMs);
  }
  engine::TimeSpan TotalTimePlayed() const override {
    return engine::TimeSpan(stored_.playedTimeMs * engine::TimeSpan::TicksPerMillisecond);
  }
  const std::string& Description() const override { return stored_.description; }
  bool IsOpen() const override { return open_; }

  const Stored& stored() const { return stored_; }
  void Close() { open_ = false; }

 private:
  std::string filename_;
  Stored stored_;
  bool open_;
};

// Nothing when the file cannot be opened. The stream-buffer iterators take every byte as it is,
// where formatted input would skip whitespace.
std::optional<SavedGameBytes> ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  return SavedGameBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The size of the slot's `.bin` in `folder` when it is over the commit limit.
std::optional<std::uintmax_t> OversizedBin(const fs::path& folder, const std::string& slot) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(folder / (slot + ".bin"), ec);
  // A size that cannot be read, as with a missing file, counts as not oversized. Exactly
  // MaxDataBytes is still accepted.
  if (ec || size <= FolderGamesClient::MaxDataBytes) return std::nullopt;
  return size;
}

// The slot as `folder` holds it: `.bin` and its `.json`. A `.bin` over the commit
// limit is not read at all (`tooLarge` receives its size): nothing could ever commit
// over it, and reading it whole could cost any amount of memory.
Stored ReadSlot(const fs::path& folder, const std::string& slot, std::optional<std::uintmax_t>* tooLarge) {
  Stored stored;
  std::error_code ec;
  const fs::path bin = folder / (slot + ".bin");
  // The `.bin` decides whether the slot exists: a `.json` alone still reads as version 0.
  if (!fs::exists(bin, ec)) return stored;
  if (const auto size = OversizedBin(folder, slot)) {
    if (tooLarge != nullptr) *tooLarge = *size;
    stored.version = 1;
    return stored;
  }
  stored.data = ReadBytes(bin).value_or(SavedGameBytes{});
  // Bytes without metadata count as version 1, so the first commit over them writes version 2.
  stored.version = 1;
  const fs::path json = folder / (slot + ".json");
  if (!fs::exists(json, ec)) return stored;
  try {
    std::ifstream in(json);
    const nlohmann::json meta = nlohmann::json::parse(in);
    // Raised to at least 1 because 0 is kept for a slot never written; a stored -5 reads as 1.
    stored.version = std::max<std::int64_t>(1, meta.value("version", std::int64_t{1}));
    stored.description = meta.value("description", std::string());
    stored.lastModifiedUtcMs = meta.value("lastModifiedUtcMs", std::int64_t{0});
    stored.playedTimeMs = meta.value("playedTimeMs", std::int64_t{0});
  } catch (const std::exception& e) {
    // The bytes read above are still returned, so damaged metadata does not cost the player the
    // save.
    engine::Debug::LogWarning("[SavedGames] Unreadable metadata " + json.string() +
                              " read as version 1: " + e.what());
  }
  return stored;
}

// The metadata first: a kill between the two files leaves a raised version over the
// old bytes, which the next writer meets as a conflict, never the other way round.
std::optional<std::string> WriteSlot(const fs::path& folder, const std::string& slot, const Stored& stored) {
  nlohmann::ordered_json meta;
  meta["version"] = stored.version;
  meta["description"] = stored.description;
  meta["lastModifiedUtcMs"] = stored.lastModifiedUtcMs;
  meta["playedTimeMs"] = stored.playedTimeMs;
  // When this write fails the `.bin` has not been touched and still holds the old bytes.
  if (auto error = engine::ReplaceFileDurably(folder / (slot + ".json"), meta.dump())) return error;
  // A view, not a copy, of the bytes; `stored` outlives the call that uses it.
  const std::string_view bytes(reinterpret_cast<const char*>(stored.data.data()), stored.data.size());
  return engine::ReplaceFileDurably(folder / (slot + ".bin"), bytes);
}

// Removing a file that is not there is no error, so callers can drop an unsynced copy without
// first checking for one.
void RemoveSlot(const fs::path& folder, const std::string& slot) {
  std::error_code ec;
  fs::remove(folder / (slot + ".json"), ec);
  fs::remove(folder / (slot + ".bin"), ec);
}

std::int64_t NowMs() { return engine::Clock::UtcNow().ToUnixTimeMilliseconds(); }

// Fields the update leaves unset keep the base's values, while bytes and modification time are
// replaced. The version stays the base's; WriteIfCurrent raises it.
Stored Updated(Stored base, const SavedGameMetadataUpdate& update, SavedGameBytes data) {
  if (update.UpdatedDescription()) base.description = *update.UpdatedDescription();
  if (update.UpdatedPlayedTime())
    base.playedTimeMs = update.UpdatedPlayedTime()->Ticks() / engine::TimeSpan::TicksPerMillisecond;
  base.data = std::move(data);
  base.lastModifiedUtcMs = NowMs();
  return base;
}

}  // namespace

struct FolderGamesClient::Impl : std::enable_shared_from_this<Impl> {
  FolderGamesOptions options;
  std::shared_ptr<engine::MainThreadQueue> mainThread;
  bool authenticated = false;
  // Set before the process stops, so a resumed run does not stop a second time.
  bool held = false;
  std::set<std::string> refusedSlots;  // each reported once per run

  // Needs options.account: the constructor tests it first, and the other uses come after a
  // sign-in, which requires one.
  fs::path AccountFolder() const { return options.cloudFolder / *options.account; }

  void Post(std::function<void()> answer) { mainThread->Post(std::move(answer)); }

  // No account answers Canceled, a name IsValidName refuses answers InternalError. `authenticated`
  // changes at once, before the callback has run.
  void SignIn(SignInCallback completed) {
    SignInStatus status = SignInStatus::Canceled;
    if (options.account) {
      status = IsValidName(*options.account) ? SignInStatus::Success : SignInStatus::InternalError;
      authenticated = status == SignInStatus::Success;
    }
    Post([completed = std::move(completed), status] {
      if (completed) completed(status);
    });
  }

  // Stops the process once, with no lock held, for a test that kills or resumes it.
  void HoldAt(Hold at, const std::string& slot) {
    if (held || options.hold != at) return;
    held = true;
    // Logged before the signal, since SIGSTOP suspends the whole process until something continues
    // it.
    engine::Debug::Log("[SavedGames] Holding " + std::string(HoldName(at)) + " of '" + slot + "'");
    std::raise(SIGSTOP);
  }

  // Answers an open: the conflict with the device's unsynced copy, or the opened game.
  void Open(const std::string& slot, ConflictCallback conflict, OpenCallback completed) {
    // The cloud copy is read first and an oversized one ends the open there, before the unsynced
    // copy is looked at, so that copy stays where it is.
    Stored current;
    std::optional<std::uintmax_t> tooLarge;
    {
      AccountLock lock(AccountFolder());
      current = ReadSlot(AccountFolder(), slot, &tooLarge);
    }
    if (tooLarge) {
      // The device keeps its progress and commits again once the copy is replaced.
      Refuse(slot, "The cloud copy", *tooLarge);
      Post([completed = std::move(completed)] {
        if (completed) completed(SavedGameRequestStatus::InternalError, nullptr);
      });
      return;
    }
    std::error_code ec;
    if (const auto copyTooLarge = OversizedBin(options.unsyncedFolder, slot)) {
      // This device's own copy could never be committed; its values are still in the
      // device's store, which the next sync writes again.
      Refuse(slot, "This device's unsynced copy", *copyTooLarge);
      DropUnsynced(slot);
    }
    // The `.bin` in the unsynced folder is the mark of an uncommitted copy. One dropped just above
    // is no longer found, and the open goes on with the cloud's version.
    if (fs::exists(options.unsyncedFolder / (slot + ".bin"), ec)) {
      RaiseConflict(slot, std::move(current), std::move(conflict), std::move(completed));
      return;
    }
    CompleteOpen(slot, std::move(current), std::move(completed));
  }

  // Only logs; the caller decides what follows. The key joins `which` and the slot, so the cloud
  // copy and the device's copy of one slot are each reported.
  void Refuse(const std::string& slot, const std::string& which, std::uintmax_t size) {
    if (!refusedSlots.insert(which + slot).second) return;
    engine::Debug::LogWarning("[SavedGames] " + which + " of '" + slot + "' is " + std::to_string(size) +
                              " bytes, over the " + std::to_string(FolderGamesClient::MaxDataBytes) +
                              "-byte limit: not read.");
  }

  // The metadata is marked open and carries the bytes, so ReadBinaryData later needs no disk
  // access.
  void CompleteOpen(const std::string& slot, Stored stored, OpenCallback completed) {
    auto metadata = std::make_shared<FolderMetadata>(slot, std::move(stored), true);
    Post([completed = std::move(completed), metadata] {
      if (completed) completed(SavedGameRequestStatus::Success, metadata);
    });
  }

  // Defined after FolderResolver, because it creates one and the resolver in turn calls into Impl.
  void RaiseConflict(const std::string& slot, Stored server, ConflictCallback conflict,
                     OpenCallback completed);

  // Outdated means another write came first and can still be settled as a conflict. Failed covers
  // a lock not taken, an oversized cloud copy and a failed file write.
  enum class Write { Written, Outdated, Failed };
  // Writes `next` as the version after `from` when that is still the cloud's; `found`
  // is the version the cloud held, or the one written.
  Write WriteIfCurrent(const std::string& slot, std::int64_t from, Stored next, Stored& found) {
    // The lock has to cover both the comparison and the write. Otherwise two devices that opened
    // version 4 could both find 4 and both write 5, and one save would be lost.
    AccountLock lock(AccountFolder());
    if (!lock.held()) {
      engine::Debug::LogWarning("[SavedGames] Cannot lock " + AccountFolder().string());
      return Write::Failed;
    }
    std::optional<std::uintmax_t> tooLarge;
    found = ReadSlot(AccountFolder(), slot, &tooLarge);
    if (tooLarge) {
      Refuse(slot, "The cloud copy", *tooLarge);
      return Write::Failed;
    }
    // Opened at 4 and still 4 writes 5; a cloud already at 5 is Outdated. So is a slot deleted
    // meanwhile, which reads as 0.
    if (found.version != from) return Write::Outdated;
    // Saturates: a planted version at the top of the range must not wrap round.
    next.version = from < std::numeric_limits<std::int64_t>::max() ? from + 1 : from;
    if (const auto error = WriteSlot(AccountFolder(), slot, next)) {
      engine::Debug::LogWarning("[SavedGames] Commit of '" + slot + "' failed: " + *error);
      return Write::Failed;
    }
    // Hands back the version just written, so the caller can build its metadata without reading
    // the slot again.
    found = std::move(next);
    return Write::Written;
  }

  // Replaces any earlier unsynced copy of the slot. A failure is only logged, and the caller
  // carries on.
  void KeepUnsynced(const std::string& slot, const Stored& copy) {
    if (const auto error = WriteSlot(options.unsyncedFolder, slot, copy))
      engine::Debug::LogWarning("[SavedGames] Unsynced copy of '" + slot + "' not kept: " + *error);
  }
  void DropUnsynced(const std::string& slot) { RemoveSlot(options.unsyncedFolder, slot); }
};

namespace {

// Settles one conflict, once. It keeps both snapshots and both callbacks, because a resolution
// that comes too late has to raise the conflict again with a new resolver.
class FolderResolver : public IConflictResolver {
 public:
  FolderResolver(std::weak_ptr<FolderGamesClient::Impl> impl, std::string slot,
                 std::shared_ptr<FolderMetadata> server, std::shared_ptr<FolderMetadata> device,
                 ISavedGameClient::ConflictCallback conflict, ISavedGameClient::OpenCallback completed)
      : impl_(std::move(impl)),
        slot_(std::move(slot)),
        server_(std::move(server)),
        device_(std::move(device)),
        conflict_(std::move(conflict)),
        completed_(std::move(completed)) {}

  void ChooseMetadata(SavedGameMetadataPtr chosen) override {
    const auto impl = Take();
    if (!impl) return;
    // Compared by pointer, so only the very object handed to the callback means the device's copy;
    // anything else, null included, takes the server's.
    if (chosen == device_) {
      Store(*impl, device_->stored());
      return;
    }
    // The cloud already holds this version, so nothing is written; dropping the device's copy is
    // what ends the conflict.
    impl->DropUnsynced(slot_);
    impl->CompleteOpen(slot_, server_->stored(), std::move(completed_));
  }

  void ResolveConflict(SavedGameMetadataPtr chosen, const SavedGameMetadataUpdate& update,
                       const SavedGameBytes& data) override {
    const auto impl = Take();
    if (!impl) return;
    // The chosen metadata supplies the description and played time that `update` leaves unset,
    // while the bytes come from `data`. Null or a foreign type falls back to the server's.
    const auto* base = dynamic_cast<const FolderMetadata*>(chosen.get());
    Store(*impl, Updated(base != nullptr ? base->stored() : server_->stored(), update, data));
  }

 private:
  // The first answer counts; the client may be gone by then.
  std::shared_ptr<FolderGamesClient::Impl> Take() {
    // Marked as answered even when the client turns out to be gone, so a second call does nothing.
    if (answered_) return nullptr;
    answered_ = true;
    return impl_.lock();
  }

  // The resolution becomes the version after the server's when that is still the
  // cloud's; otherwise it is the device's copy and the conflict comes again.
  void Store(FolderGamesClient::Impl& impl, const Stored& resolved) {
    Stored found;
    switch (impl.WriteIfCurrent(slot_, server_->stored().version, resolved, found)) {
      case FolderGamesClient::Impl::Write::Written:
        impl.DropUnsynced(slot_);
        impl.CompleteOpen(slot_, std::move(found), std::move(completed_));
        return;
      case FolderGamesClient::Impl::Write::Outdated:
        // Kept before the conflict is raised, because RaiseConflict reads the device's side from
        // the unsynced folder. If the server's 4 became 5 meanwhile, the resolution is kept, shown
        // against 5, and the next one tries to write 6.
        impl.KeepUnsynced(slot_, resolved);
        impl.RaiseConflict(slot_, std::move(found), std::move(conflict_), std::move(completed_));
        return;
      case FolderGamesClient::Impl::Write::Failed:
        // The unsynced copy is not dropped here, so the next open can raise the conflict again.
        impl.Post([completed = std::move(completed_)] {
          if (completed) completed(SavedGameRequestStatus::InternalError, nullptr);
        });
        return;
    }
  }

  // Weak, because the game may hold on to the resolver longer than the client lives.
  std::weak_ptr<FolderGamesClient::Impl> impl_;
  std::string slot_;
  std::shared_ptr<FolderMetadata> server_, device_;
  ISavedGameClient::ConflictCallback conflict_;
  ISavedGameClient::OpenCallback completed_;
  bool answered_ = false;
};

}  // namespace

void FolderGamesClient::Impl::RaiseConflict(const std::string& slot, Stored server, ConflictCallback conflict,
                                            OpenCallback completed) {
  Stored copy = ReadSlot(options.unsyncedFolder, slot, nullptr);
  // Both sides are closed metadata: CommitUpdate and ReadBinaryData refuse them, so the resolver
  // is the way forward and the bytes go straight to the callback.
  auto serverMeta = std::make_shared<FolderMetadata>(slot, std::move(server), false);
  auto deviceMeta = std::make_shared<FolderMetadata>(slot, std::move(copy), false);
  // The resolver gets its own copy of `conflict`, since the original moves into the queued call
  // below.
  auto resolver = std::make_shared<FolderResolver>(weak_from_this(), slot, serverMeta, deviceMeta, conflict,
                                                   std::move(completed));
  Post([conflict = std::move(conflict), resolver, serverMeta, deviceMeta] {
    if (conflict)
      conflict(resolver, serverMeta, serverMeta->stored().data, deviceMeta, deviceMeta->stored().data);
  });
}

// Names become parts of paths. With only ASCII letters, digits, `_` and `-` allowed, a name such
// as "../x" is refused and cannot lead out of its folder. The limit is 64 bytes.
bool FolderGamesClient::IsValidName(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  for (const char c : name) {
    const bool ok =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

std::string_view FolderGamesClient::HoldName(FolderGamesOptions::Hold hold) {
  static constexpr engine::EnumName<FolderGamesOptions::Hold> kNames[] = {
      {Hold::None, "none"},
      {Hold::BeforeCommit, "before-commit"},
      {Hold::AfterCommit, "after-commit"},
  };
  return engine::EnumNameOr(hold, kNames, "none");
}

FolderGamesClient::FolderGamesClient(FolderGamesOptions options,
                                     std::shared_ptr<engine::MainThreadQueue> mainThread)
    : impl_(std::make_shared<Impl>()) {
  impl_->options = std::move(options);
  impl_->mainThread = std::move(mainThread);
  FolderGamesAchievements::Account account;
  // Without an account the folder stays empty; it is not used then, as sign-in cannot succeed.
  if (impl_->options.account) account.folder = impl_->AccountFolder();
  // Weak, so the achievements do not keep this Impl alive; once it is gone they see the player as
  // signed out.
  account.signedIn = [weak = std::weak_ptr<Impl>(impl_)] {
    const auto impl = weak.lock();
    return impl != nullptr && impl->authenticated;
  };
  achievements_ = std::make_unique<FolderGamesAchievements>(impl_->options.achievements, std::move(account),
                                                            impl_->mainThread);
  events_ = NewEventsState(impl_->options.cloudFolder);
}

FolderGamesClient::~FolderGamesClient() = default;

void FolderGamesClient::Activate(bool debugLogEnabled) {
  if (debugLogEnabled)
    engine::Debug::Log("[SavedGames] Folder games services at " + impl_->options.cloudFolder.string());
}

// Both kinds of sign-in take the same path, as there is no dialog to show.
void FolderGamesClient::Authenticate(SignInCallback completed) { impl_->SignIn(std::move(completed)); }
void FolderGamesClient::ManuallyAuthenticate(SignInCallback completed) {
  impl_->SignIn(std::move(completed));
}
bool FolderGamesClient::IsAuthenticated() const { return impl_->authenticated; }

// Throws until a sign-in has succeeded, so callers check IsAuthenticated first.
std::string FolderGamesClient::GetUserId() const {
  if (!impl_->authenticated) throw GamesServicesError("no player is signed in");
  return *impl_->options.account;
}
std::string FolderGamesClient::GetUserDisplayName() const { return GetUserId(); }

void FolderGamesClient::OpenWithManualConflictResolution(const std::string& filename, DataSource, bool,
                                                         ConflictCallback conflict, OpenCallback completed) {
  // Sign-in is checked before the name, so a bad name without a player answers
  // AuthenticationError. The data source and the flag have no effect here.
  std::optional<SavedGameRequestStatus> refused;
  if (!impl_->authenticated)
    refused = SavedGameRequestStatus::AuthenticationError;
  else if (!IsValidName(filename))
    refused = SavedGameRequestStatus::BadInputError;
  if (refused) {
    impl_->Post([completed = std::move(completed), status = *refused] {
      if (completed) completed(status, nullptr);
    });
    return;
  }
  impl_->Open(filename, std::move(conflict), std::move(completed));
}

void FolderGamesClient::ReadBinaryData(SavedGameMetadataPtr metadata, ReadCallback completed) {
  // The cast gives null for null or foreign metadata, which then answers BadInputError, as closed
  // metadata does. The bytes are those seen at the open, even if the cloud has changed since.
  const auto* opened = dynamic_cast<const FolderMetadata*>(metadata.get());
  const bool ok = opened != nullptr && opened->IsOpen();
  SavedGameBytes data = ok ? opened->stored().data : SavedGameBytes{};
  impl_->Post([completed = std::move(completed), ok, data = std::move(data)] {
    if (completed)
      completed(ok ? SavedGameRequestStatus::Success : SavedGameRequestStatus::BadInputError, data);
  });
}

void FolderGamesClient::CommitUpdate(SavedGameMetadataPtr metadata, const SavedGameMetadataUpdate& update,
                                     const SavedGameBytes& data, CommitCallback completed) {
  auto* opened = dynamic_cast<FolderMetadata*>(metadata.get());
  // Moves `completed` out, so each path through the commit may call it only once.
  const auto answer = [this, &completed](SavedGameRequestStatus status, const SavedGameMetadataPtr& result) {
    impl_->Post([completed = std::move(completed), status, result] {
      if (completed) completed(status, result);
    });
  };
  if (opened == nullptr || !opened->IsOpen() || !impl_->authenticated) {
    answer(SavedGameRequestStatus::BadInputError, nullptr);
    return;
  }
  // Closed before anything is written, so even a failed commit uses the metadata up; trying again
  // needs a new open.
  opened->Close();
  const std::string slot = opened->Filename();
  // A close: the opened bytes back with nothing to change.
  if (update.IsEmpty() && data == opened->stored().data) {
    answer(SavedGameRequestStatus::Success, std::make_shared<FolderMetadata>(slot, opened->stored(), false));
    return;
  }
  // A stop here falls between the open and the version check, which gives another process time to
  // commit first.
  impl_->HoldAt(Hold::BeforeCommit, slot);
  Stored next = Updated(opened->stored(), update, data);
  Stored found;
  switch (impl_->WriteIfCurrent(slot, opened->stored().version, next, found)) {
    case Impl::Write::Written:
      break;
    case Impl::Write::Outdated:
      // Another device wrote since this one opened: kept here, raised at the next open.
      next.version = opened->stored().version;
      impl_->KeepUnsynced(slot, next);
      // Still answered as Success, with this device's own values: the save is kept locally, and
      // the player meets the conflict at the next open.
      found = next;
      break;
    case Impl::Write::Failed:
      answer(SavedGameRequestStatus::InternalError, nullptr);
      return;
  }
  // Reached after a kept copy as well as after a written one, before the answer is queued.
  impl_->HoldAt(Hold::AfterCommit, slot);
  answer(SavedGameRequestStatus::Success, std::make_shared<FolderMetadata>(slot, std::move(found), false));
}

// Checks no version: whatever the cloud holds is removed. The unsynced copy has to go too, or the
// next open would raise it as a conflict with a slot that no longer exists.
void FolderGamesClient::Delete(SavedGameMetadataPtr metadata) {
  if (metadata == nullptr || !impl_->authenticated || !IsValidName(metadata->Filename())) return;
  AccountLock lock(impl_->AccountFolder());
  RemoveSlot(impl_->AccountFolder(), metadata->Filename());
  impl_->DropUnsynced(metadata->Filename());
}

// There is no selection screen, so the answer is the one for a player who closed it without
// choosing.
void FolderGamesClient::ShowSelectSavedGameUI(const std::string&, std::uint32_t, bool, bool,
                                              SelectCallback completed) {
  impl_->Post([completed = std::move(completed)] {
    if (completed) completed(SelectUIStatus::UserClosedUI, nullptr);
  });
}

}  // namespace tarn::platform
