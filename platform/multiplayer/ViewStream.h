#pragma once

// The stream a view's observed components write their state into (on the
// view's controller) or read it back from (everywhere else), once per
// serialisation tick. One record holds the values of all observed components in
// order; it is encoded with the codec as consecutive values.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/multiplayer/Codec.h"
#include "platform/multiplayer/Value.h"

namespace tarn::platform::mp {

// Who sent a message and when, as the server stamped it.
struct MessageInfo {
  std::int32_t senderActor = 0;  // actor number of the sender; 0 for the server
  double sentServerTime = 0.0;   // server time in seconds when it was sent
  std::int32_t viewId = 0;       // the view it came through; 0 when none
};

class ViewStream {
 public:
  // A writing stream.
  ViewStream() = default;

  // A reading stream over an encoded record; nullopt when the record does not
  // decode (a malformed record is refused whole, so no component applies half).
  static std::optional<ViewStream> ForReading(std::span<const std::uint8_t> record, MessageInfo info = {});
  static ViewStream ForReading(std::vector<Value> values, MessageInfo info = {});

  // Turns this stream into a reading one over `record`, reusing its storage;
  // false (the stream then reads nothing) when the record does not decode.
  bool ResetForReading(std::span<const std::uint8_t> record, MessageInfo info = {});
  // Turns this stream into an empty writing one, keeping the buffer's capacity.
  void ResetForWriting();

  bool IsWriting() const { return writing_; }
  bool IsReading() const { return !writing_; }

  // Writing: appends a value. Ignored on a reading stream.
  void SendNext(const Value& value);
  // Reading: the next value; null past the end or on a writing stream.
  Value ReceiveNext();
  // Reading: the next value if it holds exactly T (it is consumed either way).
  template <typename T>
  std::optional<T> ReceiveNext() {
    Value next = ReceiveNext();
    if (const T* typed = next.As<T>()) return *typed;
    return std::nullopt;
  }
  // Reading: the next value without consuming it.
  const Value& PeekNext() const;

  // Values written so far, or values in the record being read.
  std::size_t Count() const { return writing_ ? written_ : values_.size(); }
  std::size_t ReadPosition() const { return readPos_; }

  // Writing: the encoded record (empty when nothing was written).
  std::span<const std::uint8_t> bytes() const { return writer_.bytes(); }
  ByteArray TakeBytes() { return writer_.Take(); }

  const MessageInfo& info() const { return info_; }
  void SetInfo(MessageInfo info) { info_ = info; }
  // Reading: why the record was refused, when it was.
  const DecodeError& error() const { return error_; }

 private:
  bool writing_ = true;
  Writer writer_;
  std::size_t written_ = 0;
  std::vector<Value> values_;
  std::size_t readPos_ = 0;
  MessageInfo info_;
  DecodeError error_;
};

}  // namespace tarn::platform::mp
