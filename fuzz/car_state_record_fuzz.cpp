// A car's state reaches a replica as a view frame from whoever controls the car's
// view: any bytes must be refused or read. A frame that decodes re-encodes to the
// same bytes; its record, unpacked by the car's declared layout (or tagged), is
// either refused whole or read into a state no car of the game leaves: finite, a
// unit rotation, inputs in range, a speed within the cap, near its chunk.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>

#include "game/network/CarStateRecord.h"
#include "platform/multiplayer/Protocol.h"
#include "platform/multiplayer/ViewFrame.h"
#include "platform/multiplayer/ViewStream.h"

using namespace tarn::platform::mp;

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

bool Within(float v, float low, float high) { return std::isfinite(v) && v >= low && v <= high; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> frame(data, size);
  const std::optional<Message> message = DecodeMessage(frame);
  if (!message || message->op != Op::ViewData) return 0;
  Check(EncodeMessage(*message) == ByteArray(frame.begin(), frame.end()));

  const ByteArray* record = message->Bytes(Param::Data);
  Check(record != nullptr);
  std::optional<ByteArray> tagged;
  if (message->Has(Param::Layout)) {
    const auto layout = tarn::CarStateRecord::Layout();
    if (message->Int(Param::Layout) != RecordLayoutCode(layout)) return 0;
    tagged = UnpackRecord(*record, layout);
    if (!tagged) return 0;
    Check(PackRecord(*tagged, layout) == *record);
  } else {
    tagged = *record;
  }
  std::optional<ViewStream> stream = ViewStream::ForReading(*tagged);
  if (!stream) return 0;
  const int localChunk = size > 0 ? static_cast<int>(data[0]) - 128 : 0;
  std::string why;
  const std::optional<tarn::CarStateRecord> state =
      tarn::CarStateRecord::Read(*stream, localChunk, 8000.0f, why);
  if (!state) {
    Check(!why.empty());
    return 0;
  }
  const glm::quat& q = state->rotation;
  Check(std::abs(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z - 1.0f) < 1e-4f);
  Check(std::isfinite(state->position.x) && std::isfinite(state->position.y) &&
        std::isfinite(state->position.z));
  Check(glm::length(state->position) <= tarn::CarStateRecord::MaxChunkOffset);
  Check(glm::length(state->velocity) <= tarn::CarStateRecord::MaxSpeed * 1.0001f);
  Check(std::llabs(static_cast<long long>(state->chunk) - localChunk) <=
        tarn::CarStateRecord::MaxChunkDistance);
  for (const float input : {state->throttle, state->brake, state->handbrake, state->nos, state->clutch})
    Check(Within(input, 0.0f, 1.0f));
  Check(Within(state->steer, -1.0f, 1.0f));
  Check(Within(state->engineRPM, 0.0f, 8000.0f));
  Check(state->direction == 1 || state->direction == -1);
  Check(std::isfinite(state->differentialLeft) && std::isfinite(state->differentialRight));
  return 0;
}
