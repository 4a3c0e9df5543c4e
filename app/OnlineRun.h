#pragma once

// An online run as a player plays it: once the main menu is up, Play and Online, then
// in the lobby the listed room (a locked one with its password) or, without a room
// name, the first listed room with places and no password; else a new room: Create
// room, the map's card, the name, the password, the players, Create. A creation the
// server refuses as existing waits for that room's row and joins it, so runs started
// together meet. In the room the free-roam run drives; this run says who is in the
// room, sends the chat lines, and ends the run when the connection is lost.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ButtonPresser.h"
#include "FreeRoamRun.h"
#include "PlayOptions.h"
#include "engine/input/VirtualInput.h"
#include "game/base/AnalyticsEnums.h"
#include "platform/multiplayer/CallbackTarget.h"

namespace tarn::engine {
class Application;
}

namespace tarn::app {

class OnlineRun : public platform::mp::CallbackTarget {
 public:
  static constexpr double ReachSeconds = 15.0;      // simulated: the lobby must answer within it
  static constexpr double ListedSeconds = 30.0;     // a refused creation's room must be listed within it
  static constexpr double ListSettleSeconds = 1.0;  // the lobby's first list has come in by then
  static constexpr double FocusSeconds = 2.0;       // the chat field must take the typing within it
  // A press that left the client idle in the lobby this long sent no request: choose again.
  static constexpr double JoinStartSeconds = 1.0;

  OnlineRun(engine::Application& app, TraceName map, const PlayOptions& options);
  OnlineRun(const OnlineRun&) = delete;
  OnlineRun& operator=(const OnlineRun&) = delete;
  ~OnlineRun() override;

  // After every frame, with the application current (before the drive's own).
  void AfterFrame();
  FreeRoamRun& drive() { return drive_; }
  // The run cannot go on; the line to print is error().
  bool failed() const { return error_.has_value(); }
  const std::optional<std::string>& error() const { return error_; }
  bool connectionLost() const { return lost_; }

  // Prints the summary (or the error line); the exit status.
  int Finish(FreeRoamRun::End end);

  void OnJoinedRoom() override;
  void OnJoinRoomFailed(short returnCode, const std::string& message) override;
  void OnCreateRoomFailed(short returnCode, const std::string& message) override;

 private:
  enum class Phase { WaitingForMenu, PressingMenu, Lobby, Pressing, Joining, InRoom };
  enum class Step { None, Row, Password, CreatePanel, Card, Create };

  void Fail(std::string line) { error_ = std::move(line); }
  void InLobby();
  void Choose();
  void PressRow(const std::string& objectName, bool locked);
  void StartCreating();
  void Pressing();
  void InRoomFrame();
  void ChatFrame();
  void RoomLine();
  std::string SummaryHeader(const std::string& carKey);
  int Replicas() const;
  int ActiveTraffic() const;
  double Now() const;

  engine::Application& app_;
  TraceName map_;
  PlayOptions options_;
  FreeRoamRun drive_;
  Phase phase_ = Phase::WaitingForMenu;
  Step step_ = Step::None;
  int menuFrames_ = 0;
  std::unique_ptr<ButtonPresser> presser_;
  std::optional<std::string> error_;
  double onlinePressedAt_ = -1.0;
  double lobbySince_ = -1.0;
  double refusedAt_ = -1.0;     // when the server said the room exists
  double joiningSince_ = -1.0;  // when the last row press finished; -1 after Create
  std::optional<short> joinFailure_;
  std::optional<short> createFailure_;
  std::string joinedRoom_;
  std::string lastRowCount_;  // "n / m" of the chosen row when it was pressed
  std::string roomName_;
  std::string lastRoomLine_;
  bool lost_ = false;
  bool screenPressed_ = false;
  std::unique_ptr<ButtonPresser> screenPresser_;
  // The chat lines still to send and the one being typed.
  std::size_t nextChat_ = 0;
  int chatStage_ = 0;
  double chatStageAt_ = 0.0;
  std::optional<engine::VirtualInput> input_;
};

}  // namespace tarn::app
