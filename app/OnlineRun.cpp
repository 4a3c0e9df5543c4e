/*
 * Plays an online session as a state machine: wait for the menu, press through to the lobby, join
 * or create a room, then let the free-roam drive take over. AfterFrame runs one phase per frame,
 * and a ButtonPresser does the presses; step_ says what a finished press leads to. The server's
 * refusals arrive as callbacks that store a code, which the Joining phase consumes on a later
 * frame. A text set by Fail stops the phases from then on, and Finish prints it in place of the
 * summary.
 */
#include "OnlineRun.h"

#include <algorithm>
#include <iostream>

#include "MenuReady.h"
#include "PressRun.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Object.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "game/base/ShownPeerText.h"
#include "game/base/TraceData.h"
#include "game/core/boot/Loading.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/network/CreateRoomHandler.h"
#include "game/network/PhotonLobbyManager.h"
#include "game/network/RoomItem.h"
#include "game/scene/hud/ChatSystem.h"
#include "game/scene/hud/MainUIController.h"
#include "game/scene/hud/OnlineRoomInfoPanel.h"
#include "game/scene/run/Linker.h"
#include "game/scene/run/Tarn_GamePlayHandler.h"
#include "game/traffic/LineTrafficManager.h"
#include "game/traffic/Tarn_TrafficCar.h"
#include "platform/multiplayer/Network.h"
#include "platform/multiplayer/NetworkView.h"

namespace tarn::app {

namespace {

namespace mp = platform::mp;

// The separator goes in only once there is text before it, so "a" and "b" with ", " give "a, b",
// no parts give an empty string, and empty parts at the front leave no separator behind.
std::string Joined(const std::vector<std::string>& parts, const char* separator) {
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : separator) + part;
  return text;
}

// Null in the main menu and until the scene's Linker and chat exist, so callers check it each time
// they ask.
ChatSystem* Chat() {
  Linker* linker = Loading::IsMainMenu() ? nullptr : Linker::Instance();
  return linker != nullptr ? linker->ChatSystem.Get() : nullptr;
}

OnlineRoomInfoPanel* PlayersList() {
  Linker* linker = Loading::IsMainMenu() ? nullptr : Linker::Instance();
  MainUIController* ui = linker != nullptr ? linker->MainUIController.Get() : nullptr;
  return ui != nullptr ? ui->onlineRoomInfoPanel.Get() : nullptr;
}

}  // namespace

// The scope opens after the members are built and covers the calls below. HoldMenu pairs with the
// SkipMenu call made on reaching the room: until then this run does the menu presses, not the
// drive. The two callbacks capture this object, which owns the drive they are stored in.
OnlineRun::OnlineRun(engine::Application& app, TraceName map, const PlayOptions& options)
    : app_(app), map_(map), options_(options), drive_(app, map, options.car, options.seed) {
  engine::Application::Scope scope(app_);
  drive_.HoldMenu();
  drive_.statusSuffix = [this] {
    return " replicas=" + std::to_string(Replicas()) + " traffic=" + std::to_string(ActiveTraffic());
  };
  drive_.summaryHeader = [this](const std::string& carKey) { return SummaryHeader(carKey); };
  if (options_.nickGiven) AdditionalParamsService::SetNickname(options_.nick, false);
  mp::Network::AddCallbackTarget(this);
}

OnlineRun::~OnlineRun() {
  engine::Application::Scope scope(app_);
  // The network was given a bare pointer to this object in the constructor, so it has to be taken
  // back before the object goes.
  mp::Network::RemoveCallbackTarget(this);
}

// The one clock behind the deadlines of this class, in seconds. The moments compared with it start
// at -1, which stands for "not set".
double OnlineRun::Now() const { return app_.time().realtimeSinceStartup; }

void OnlineRun::OnJoinedRoom() {
  if (const mp::Room* room = mp::Network::CurrentRoom()) joinedRoom_ = room->Name();
}

// Only the code is kept here. The Joining phase decides what it means, so a refusal never changes
// the phase in the middle of a network callback.
void OnlineRun::OnJoinRoomFailed(short returnCode, const std::string&) { joinFailure_ = returnCode; }

void OnlineRun::OnCreateRoomFailed(short returnCode, const std::string&) { createFailure_ = returnCode; }

// Each case returns, so a new phase does its first work on the next frame. Once an error is set,
// nothing here runs again.
void OnlineRun::AfterFrame() {
  if (failed()) return;
  switch (phase_) {
    case Phase::WaitingForMenu:
      // The frames must follow one another: a single frame without the car sets the count back to
      // 0, and pressing starts on the second good frame in a row.
      menuFrames_ = MenuShowsItsCar() ? menuFrames_ + 1 : 0;
      if (menuFrames_ >= 2) {
        // By object name, so every language of the menu plays alike.
        presser_ = std::make_unique<ButtonPresser>(app_, std::vector<std::string>{"PlayBtn", "OnlineBtn"});
        ClearTheMenu(*presser_);
        phase_ = Phase::PressingMenu;
      }
      return;
    case Phase::PressingMenu:
      presser_->AfterFrame();
      // The connection panel is looked at before the presser's own error, since it gives the real
      // reason when a press found no button, and it can also be up when the presses all went
      // through.
      if (presser_->done() || presser_->failed()) {
        // Choosing a mode needs a connection: the menu says so with its panel. The same
        // panel after the client tried the server says the server did not take it.
        if (ConnectionPanelShown()) {
          // Either sign proves an attempt: a client state past PeerCreated, or a recorded cause of
          // disconnection. With neither, the menu refused before the server was tried.
          const bool tried = mp::Network::NetworkClientState() != mp::ClientState::PeerCreated ||
                             mp::Network::client().LastDisconnectCause() != mp::DisconnectCause::None;
          Fail(tried ? "tarn: cannot reach the room server at " + options_.server
                     : "tarn: online refused: no internet connection");
          return;
        }
        if (presser_->failed()) {
          Fail(*presser_->error());
          return;
        }
        presser_.reset();
        // The ReachSeconds deadline in InLobby counts from here.
        onlinePressedAt_ = Now();
        phase_ = Phase::Lobby;
      }
      return;
    case Phase::Lobby:
      InLobby();
      return;
    case Phase::Pressing:
      Pressing();
      return;
    case Phase::Joining:
      // Being in a room is checked before the stored refusals, so a success wins. The name is
      // copied because the summary still needs it when the connection, and the current room with
      // it, is gone.
      if (mp::Network::InRoom()) {
        roomName_ = mp::Network::CurrentRoom()->Name();
        phase_ = Phase::InRoom;
        drive_.SkipMenu();
        return;
      }
      if (joinFailure_) {
        const short code = *joinFailure_;
        // The code is taken out before it is acted on; left in place, it would be read as the
        // answer to the next attempt as well.
        joinFailure_.reset();
        const std::string name = ShownPeerText(options_.room);
        if (code == mp::ErrorCode::PasswordMismatch) {
          Fail("tarn: cannot join room '" + name + "': wrong password");
        } else if (code == mp::ErrorCode::GameFull) {
          Fail("tarn: room '" + name + "' is full (" + lastRowCount_ + ")");
        } else {
          phase_ = Phase::Lobby;  // gone meanwhile: look again
        }
        return;
      }
      if (createFailure_) {
        const short code = *createFailure_;
        createFailure_.reset();
        // An existing room of that name is the one refusal a creation can recover from. Any other
        // code ends the run with its number.
        if (code != mp::ErrorCode::GameIdAlreadyExists) {
          Fail("tarn: the room server refused the room (" + std::to_string(code) + ")");
          return;
        }
        // Another run made it first: its row comes once its scene has loaded.
        refusedAt_ = Now();
        // BackBtn leaves the creation panel, and Step::None then leads back to the lobby, where
        // refusedAt_ makes Choose wait for the row instead of creating again.
        presser_ = std::make_unique<ButtonPresser>(app_, std::vector<std::string>{"BackBtn"});
        step_ = Step::None;
        phase_ = Phase::Pressing;
        return;
      }
      // A room list that arrives between a tap's press and release rebuilds the rows, so the
      // tap lands on a row that is gone and nothing is sent; the changed list still read as
      // an answer to the press. Still idle in the lobby: the request never left.
      if (joiningSince_ >= 0.0 && mp::Network::NetworkClientState() == mp::ClientState::JoinedLobby &&
          Now() - joiningSince_ > JoinStartSeconds) {
        // With the row press finished at 20.0, a client still idle in the lobby after 21.0 goes
        // back to choosing.
        engine::Debug::Log("[Runner] the press sent no request; choosing again");
        phase_ = Phase::Lobby;
      }
      return;
    case Phase::InRoom:
      InRoomFrame();
      return;
  }
}

// Two waits follow each other. Online pressed at 10.0 fails if the lobby has not answered after
// 25.0; a lobby entered at 12.0 gets its choice from 13.0 on. Leaving the lobby restarts the
// second wait, while a return from Joining with the lobby kept goes straight to Choose.
void OnlineRun::InLobby() {
  const std::string where = options_.server;
  if (!mp::Network::InLobby()) {
    lobbySince_ = -1.0;
    if (ConnectionPanelShown() || Now() - onlinePressedAt_ > ReachSeconds)
      Fail("tarn: cannot reach the room server at " + where);
    return;
  }
  if (lobbySince_ < 0.0) lobbySince_ = Now();
  if (Now() - lobbySince_ < ListSettleSeconds) return;
  Choose();
}

// Runs each frame in the lobby until it starts a press or fails. A named room is joined when
// listed and created when not; without a name the first open row wins. Returning without either
// simply means looking again on the next frame.
void OnlineRun::Choose() {
  PhotonLobbyManager* lobby = PhotonLobbyManager::Instance();
  if (lobby == nullptr) return;
  const auto rowOf = [&](const std::string& name) -> RoomItem* {
    const auto found = lobby->roomListEntries.find(name);
    return found != lobby->roomListEntries.end() ? found->second.Get() : nullptr;
  };
  if (!options_.room.empty()) {
    if (RoomItem* row = rowOf(options_.room)) {
      const mp::RoomInfo& info = row->info();
      // Noted before the press, because a later "full" refusal carries only a code and its message
      // needs the count, such as "4 / 4".
      lastRowCount_ = std::to_string(info.playerCount) + " / " + std::to_string(info.maxPlayers);
      const std::string name = ShownPeerText(options_.room);
      // A limit of 0 means the count is not checked: 4 of 4 is full, 4 of 0 is not.
      if (info.maxPlayers > 0 && info.playerCount >= info.maxPlayers) {
        Fail("tarn: room '" + name + "' is full (" + lastRowCount_ + ")");
        return;
      }
      // Only a locked row asks for a password; one given for an open room is not used when joining
      // it.
      if (row->HasPassword() && !options_.passwordGiven) {
        Fail("tarn: room '" + name + "' needs a password (--password)");
        return;
      }
      PressRow(row->gameObject()->name(), row->HasPassword());
      return;
    }
    // The server has already said that this room exists, so creating it again would be refused
    // again. Only the wait for its row is left.
    if (refusedAt_ >= 0.0) {
      // The message spells out 30 s, so it has to change together with ListedSeconds.
      if (Now() - refusedAt_ > ListedSeconds)
        Fail("tarn: room '" + ShownPeerText(options_.room) + "' was not listed within 30 s");
      return;
    }
    StartCreating();
    return;
  }
  for (const mp::RoomInfo& room : lobby->cachedRoomList) {
    RoomItem* row = rowOf(room.name);
    // The cached list gives the order, but only its row can be pressed and tells whether the room
    // is locked, so a room without a row is passed over.
    if (row == nullptr || row->HasPassword()) continue;
    if (room.maxPlayers > 0 && room.playerCount >= room.maxPlayers) continue;
    lastRowCount_ = std::to_string(room.playerCount) + " / " + std::to_string(room.maxPlayers);
    // From here on the run is bound to this room: if the join fails and Choose runs again, it
    // takes the named branch above.
    options_.room = room.name;
    PressRow(row->gameObject()->name(), false);
    return;
  }
  StartCreating();
}

void OnlineRun::PressRow(const std::string& objectName, bool locked) {
  // A refusal still on its way answers a request before this one.
  joinFailure_.reset();
  createFailure_.reset();
  presser_ = std::make_unique<ButtonPresser>(app_, std::vector<std::string>{objectName});
  // step_ names what follows once the press is done. A locked row opens the prompt, handled by
  // Row; an open row joins at once, so it skips to Password, which only starts the wait.
  step_ = locked ? Step::Row : Step::Password;
  phase_ = Phase::Pressing;
}

void OnlineRun::StartCreating() {
  presser_ = std::make_unique<ButtonPresser>(app_, std::vector<std::string>{"CreateRoomBtn"});
  // The creation goes through CreatePanel, Card and Create in turn, each handled in Pressing when
  // the press before it has finished.
  step_ = Step::CreatePanel;
  phase_ = Phase::Pressing;
}

// Advances the current press and, once it is done, acts on step_: either the next button is queued
// on the same presser, or the presser is dropped and the phase moves on. A failed press ends the
// run.
void OnlineRun::Pressing() {
  presser_->AfterFrame();
  if (presser_->failed()) {
    Fail(*presser_->error());
    return;
  }
  if (!presser_->done()) return;
  PhotonLobbyManager* lobby = PhotonLobbyManager::Instance();
  CreateRoomHandler* rooms = lobby != nullptr ? lobby->createRoomHandler.Get() : nullptr;
  const std::string mapName = ToString(map_);
  // Finds the shown card whose settings carry this run's map, or null when no such card is up.
  const auto mapCard = [this]() -> const TraceCard* {
    for (const TraceCard* shown : engine::FindObjectsOfType<TraceCard>())
      if (shown->TraceSettings() != nullptr && shown->TraceSettings()->TraceName == map_) return shown;
    return nullptr;
  };
  switch (step_) {
    case Step::None:  // back in the lobby after a refused creation
      presser_.reset();
      phase_ = Phase::Lobby;
      return;
    case Step::Row:
      // The prompt is up: the password typed, then Join.
      if (lobby != nullptr && lobby->passwordEnterField)
        lobby->passwordEnterField->SetText(options_.password);
      presser_->PressNext("JoinBtn");
      step_ = Step::Password;
      return;
    case Step::Password:
      presser_.reset();
      joiningSince_ = Now();
      phase_ = Phase::Joining;
      return;
    case Step::CreatePanel: {
      const TraceCard* card = mapCard();
      // A card not found yet is let through, as the presser looks for the button itself. After the
      // press, in the Card step, a missing card is an error.
      if (card != nullptr && !card->CanSelect) {
        Fail("tarn: map '" + mapName + "' is not bought");
        return;
      }
      presser_->PressNext(mapName);
      step_ = Step::Card;
      return;
    }
    case Step::Card: {
      const TraceCard* card = mapCard();
      if (card == nullptr || !card->CanSelect || rooms == nullptr) {
        Fail("tarn: map '" + mapName + "' is not bought");
        return;
      }
      // The fields are filled before Create is pressed, and only with what the options give; the
      // rest keeps what the panel holds, as with a player count of 0.
      if (!options_.room.empty() && rooms->roomName) rooms->roomName->SetText(options_.room);
      if (options_.passwordGiven && rooms->password) rooms->password->SetText(options_.password);
      if (engine::ui::Slider* slider = rooms->maxPlayerSlider.Get()) {
        if (options_.players > 0) slider->SetValue(static_cast<float>(options_.players));
      }
      // Without a given name the panel's own is read back, so that a refusal as existing leaves a
      // name whose row can be waited for.
      if (options_.room.empty()) options_.room = rooms->RoomName();
      presser_->PressNext("CreateBtn");
      step_ = Step::Create;
      return;
    }
    case Step::Create:
      presser_.reset();
      joiningSince_ = -1.0;  // Create stays in place: its tap is not lost to a new list
      phase_ = Phase::Joining;
      return;
  }
}

// ---- in the room ----

int OnlineRun::Replicas() const {
  const Linker* linker = Loading::IsMainMenu() ? nullptr : Linker::Instance();
  const Tarn_GamePlayHandler* handler = linker != nullptr ? linker->Tarn_GamePlayHandler.Get() : nullptr;
  if (handler == nullptr) return 0;
  // Empty entries and this client's own car are left out: three cars with the own one among them
  // give 2.
  int count = 0;
  for (const auto& car : handler->Players())
    if (car && !car->IsMine()) ++count;
  return count;
}

int OnlineRun::ActiveTraffic() const {
  const Linker* linker = Loading::IsMainMenu() ? nullptr : Linker::Instance();
  const LineTrafficManager* traffic = linker != nullptr ? linker->LineTrafficManager.Get() : nullptr;
  if (traffic == nullptr) return 0;
  // Cars in the list whose object is switched off do not count.
  int count = 0;
  for (const auto& car : traffic->TrafficCars())
    if (car && car->gameObject()->activeSelf()) ++count;
  return count;
}

void OnlineRun::RoomLine() {
  const mp::Room* room = mp::Network::CurrentRoom();
  if (room == nullptr) return;
  const mp::Player* master = mp::Network::MasterClient();
  const std::string line = "[Runner] room " + ShownPeerText(room->Name()) + ": " +
                           std::to_string(room->PlayerCount()) + " players, master " +
                           (master != nullptr ? ShownNickName(master->nickName) : std::string("(none)"));
  // The line is built anew every frame but logged only when the name, the count or the master has
  // changed; otherwise the log would get it once a frame.
  if (line == lastRoomLine_) return;
  lastRoomLine_ = line;
  engine::Debug::Log(line);
}

void OnlineRun::InRoomFrame() {
  if (!mp::Network::InRoom()) {
    // Logged once, while lost_ is still false. The flag is never cleared, and Finish turns it into
    // the ConnectionLost ending.
    if (!lost_) engine::Debug::Log("[Runner] the room's connection was lost");
    lost_ = true;
    return;
  }
  RoomLine();
  if (!drive_.driving()) return;
  if (options_.screen && !screenPressed_) {
    // What a player opens to see the room: the players list and the chat, left open.
    screenPresser_ = std::make_unique<ButtonPresser>(app_, std::vector<std::string>{"Players", "Chat"});
    // A flag of its own is needed, because the presser is dropped when done and would otherwise be
    // made again, pressing both buttons a second time.
    screenPressed_ = true;
  }
  if (screenPresser_) {
    screenPresser_->AfterFrame();
    if (screenPresser_->failed()) {
      // A panel that does not open is only worth a warning; the run itself goes on.
      engine::Debug::LogWarning("[Runner] " + *screenPresser_->error());
      screenPresser_.reset();
    } else if (screenPresser_->done()) {
      screenPresser_.reset();
    }
  }
  ChatFrame();
}

// Sends the lines in order, one at a time, over several frames: stage 0 waits for the line's
// moment and presses T, stage 1 lets the key go, and the last types once the field has focus. A
// line that falls due meanwhile waits its turn.
void OnlineRun::ChatFrame() {
  if (nextChat_ >= options_.chat.size()) return;
  const PlayOptions::ChatLine& line = options_.chat[nextChat_];
  ChatSystem* chat = Chat();
  if (chat == nullptr) return;
  if (!input_) input_.emplace(app_);
  const double now = Now();
  switch (chatStage_) {
    case 0:
      // The moment counts from when driving began: 20.0 with a delay of 5 is due at 25.0. The tiny
      // margin keeps a rounding error from costing one more frame.
      if (now + 1e-9 < drive_.drivingSince() + line.afterSeconds) return;
      input_->Press(engine::KeyCode::T);
      chatStage_ = 1;
      chatStageAt_ = now;
      return;
    case 1:
      // Released a frame after the press, so the key is seen down for a frame and then up.
      input_->Release(engine::KeyCode::T);
      chatStage_ = 2;
      return;
    default: {
      engine::ui::InputFieldBase* field = chat->ChatInputField();
      if (field == nullptr) return;
      if (!field->isFocused()) {
        // The hotkey did not take (a touch device's keyboard, say): a tap on the
        // chat button and the field does the same.
        if (now - chatStageAt_ > FocusSeconds) {
          if (!chat->IsChatOpen()) chat->StatusChatPanel();
          field->ActivateInputField();
          // Restarting the count spaces the attempts out: each further one comes only after
          // another FocusSeconds without focus.
          chatStageAt_ = now;
        }
        return;
      }
      field->TypeText(line.text);
      field->SubmitInput();
      engine::Debug::Log("[Runner] chat sent: " + line.text);
      ++nextChat_;
      chatStage_ = 0;
      return;
    }
  }
}

// Shows the players list first and then reads its rows. The room comes from the stored name, not
// the current room, which may already be lost.
std::string OnlineRun::SummaryHeader(const std::string& carKey) {
  std::string players;
  if (OnlineRoomInfoPanel* list = PlayersList()) {
    list->Show();
    players = Joined(list->RowTexts(), ", ");
  }
  const ChatSystem* chat = Chat();
  const std::vector<std::string> lines = chat != nullptr ? chat->Lines() : std::vector<std::string>{};
  return "Online: room " + ShownPeerText(roomName_) + " on " + ToString(map_) + ", " + carKey + ", as " +
         ShownNickName(mp::Network::NickName()) + "\n" + "Players: " + players + "\n" +
         "Replicas: " + std::to_string(Replicas()) + "\n" +
         "Chat: " + (lines.empty() ? "(none)" : Joined(lines, " | ")) + "\n";
}

// An error comes first and wins even over an interruption. A run that never reached its room has
// no summary and returns 1. Otherwise the drive prints it and gives the status, with a lost
// connection replacing the ending passed in.
int OnlineRun::Finish(FreeRoamRun::End end) {
  engine::Application::Scope scope(app_);
  if (error_) {
    std::cerr << *error_ << std::endl;
    return 1;
  }
  if (phase_ != Phase::InRoom) {
    if (end == FreeRoamRun::End::Interrupted) {
      std::cout << "Ended: interrupted" << std::endl;
      return 1;
    }
    std::cerr << "tarn: the run ended before it was in a room" << std::endl;
    return 1;
  }
  return drive_.Finish(lost_ ? FreeRoamRun::End::ConnectionLost : end);
}

}  // namespace tarn::app
