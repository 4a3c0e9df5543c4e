#pragma once

// The view-data frame: the one frame of the protocol that is not an operation byte
// and a property table, since it is most of what a room sends (every car's state,
// ten times a second, to each of the others). It carries the same parameters as a
// table would (ViewId, Data, Reliable; Sender and ServerTime as the server stamps
// them), packed:
//
//   op 15 | form | view id | [sender | server time] | record
//
// `form` holds the delivery (bit 7 reliable), whether the frame is stamped (bit 6:
// the sender and the server time follow) and the record's layout code (bits 0-5; 0
// for a record of tagged values). Ids are unsigned LEB128 of their 32 bits, the time
// a big-endian double. A view whose records always hold the same fixed-size types
// declares that layout on every client (View::SetRecordLayout); its records then
// travel as their payloads alone, and the code names the layout, so that a record
// of another layout is refused whole by its reader. docs/room-protocol.md.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/multiplayer/Codec.h"
#include "platform/multiplayer/Protocol.h"

namespace tarn::platform::mp {

// What both ends' hello carries: peers whose frames are packed differently refuse
// each other there rather than misreading every view frame afterwards.
inline constexpr std::int32_t kViewFrameEncoding = 2;

// The layout code of a record layout (1..63), or 0 when the layout cannot be packed
// (empty, or holding a type of no fixed size).
std::uint8_t RecordLayoutCode(std::span<const Tag> layout);

// A tagged record as its payloads alone, when its values are exactly `layout`.
std::optional<ByteArray> PackRecord(std::span<const std::uint8_t> tagged, std::span<const Tag> layout);
// A packed record with its tags back, when its size is exactly that of `layout`
// (the values themselves are judged by the decoder that reads the result).
std::optional<ByteArray> UnpackRecord(std::span<const std::uint8_t> packed, std::span<const Tag> layout);

// The frame of a ViewData message; throws std::invalid_argument for one that has no
// frame (no view id or no record, a parameter of another type or none the frame
// carries). A sender or a server time alone stamps the frame, the other taken as 0.
ByteArray EncodeViewFrame(const Message& message);
// The message of a whole frame (its first byte op 15), or empty with `error` said.
std::optional<Message> DecodeViewFrame(std::span<const std::uint8_t> frame, std::string* error = nullptr);

}  // namespace tarn::platform::mp
