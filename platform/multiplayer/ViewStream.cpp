/*
 * Writes values into an encoded record, or hands back the values of one in order. A reading stream
 * decodes its whole record up front, so a bad record is found before a value is handed out. One
 * stream can be reset between the two modes.
 */
#include "platform/multiplayer/ViewStream.h"

namespace tarn::platform::mp {

namespace {
// Gives PeekNext something lasting to refer to when there is no value.
const Value kNull;
}  // namespace

std::optional<ViewStream> ViewStream::ForReading(std::span<const std::uint8_t> record, MessageInfo info) {
  ViewStream stream;
  if (!stream.ResetForReading(record, info)) return std::nullopt;
  return stream;
}

ViewStream ViewStream::ForReading(std::vector<Value> values, MessageInfo info) {
  ViewStream stream;
  stream.writing_ = false;
  stream.values_ = std::move(values);
  stream.info_ = info;
  return stream;
}

bool ViewStream::ResetForReading(std::span<const std::uint8_t> record, MessageInfo info) {
  writing_ = false;
  info_ = info;
  readPos_ = 0;
  error_ = {};
  values_.clear();
  Reader reader(record);
  while (!reader.AtEnd()) {
    DecodeResult next = reader.Next();
    if (!next) {
      error_ = next.error;
      // Values decoded before the bad one are dropped too, so reads return null.
      values_.clear();
      return false;
    }
    values_.push_back(std::move(next.value));
  }
  return true;
}

// The message info is left as it was; SetInfo replaces it.
void ViewStream::ResetForWriting() {
  writing_ = true;
  writer_.Clear();
  written_ = 0;
  values_.clear();
  readPos_ = 0;
  error_ = {};
}

void ViewStream::SendNext(const Value& value) {
  if (!writing_) return;
  writer_.Write(value);
  ++written_;
}

Value ViewStream::ReceiveNext() {
  if (writing_ || readPos_ >= values_.size()) return Value();
  // The value is moved out, so its slot still counts in Count() but no longer holds it reliably.
  return std::move(values_[readPos_++]);
}

const Value& ViewStream::PeekNext() const {
  if (writing_ || readPos_ >= values_.size()) return kNull;
  return values_[readPos_];
}

}  // namespace tarn::platform::mp
