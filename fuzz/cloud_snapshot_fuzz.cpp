// Arbitrary bytes as a saved game's data, and as a chunk's data under "raw1" and
// "gz1": reading fails only as a format or unsupported-schema failure, whatever reads
// writes back to bytes that read and write again identically, and all the chunks of
// one copy together decode within the copy's budget.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "game/cloud/snapshot/CloudSaveChunkCodec.h"
#include "game/cloud/snapshot/CloudSaveFormatException.h"
#include "game/cloud/snapshot/SavedGameSnapshot.h"

using tarn::authcloudsave::CloudSaveChunkCodec;
using tarn::authcloudsave::CloudSaveFormatException;
using tarn::authcloudsave::CloudSaveUnsupportedSchemaException;
using tarn::authcloudsave::PreferenceCloudSyncRecords;
using tarn::authcloudsave::SavedGameSnapshot;

namespace {

[[noreturn]] void Fail(const char* what, const std::string& detail = {}) {
  std::fprintf(stderr, "cloud_snapshot_fuzz: %s\n%s\n", what, detail.c_str());
  std::abort();
}

// A failure must say what it is.
void CheckMessage(const std::exception& e) {
  if (std::string(e.what()).empty()) Fail("a failure without a message");
}

// Records that were read write back to data that reads as the same records and
// writes again to the same bytes.
void CheckRecords(const PreferenceCloudSyncRecords& records) {
  std::string encoding;
  const std::vector<std::uint8_t> once = CloudSaveChunkCodec::Encode(records, encoding);
  PreferenceCloudSyncRecords again;
  try {
    again = CloudSaveChunkCodec::Decode(once, encoding);
  } catch (const std::exception& e) {
    Fail("written records do not read", e.what());
  }
  if (again != records) Fail("records changed on a round trip");
  std::string encodingAgain;
  if (CloudSaveChunkCodec::Encode(again, encodingAgain) != once || encodingAgain != encoding)
    Fail("records write differently the second time");
}

void FuzzChunk(std::span<const std::uint8_t> data, const char* encoding) {
  PreferenceCloudSyncRecords records;
  try {
    records = CloudSaveChunkCodec::Decode(data, encoding);
  } catch (const CloudSaveFormatException& e) {
    CheckMessage(e);
    return;
  }
  CheckRecords(records);
}

void FuzzSnapshot(std::span<const std::uint8_t> data) {
  std::optional<SavedGameSnapshot> snapshot;
  try {
    snapshot = SavedGameSnapshot::Decode(data);
  } catch (const CloudSaveUnsupportedSchemaException& e) {
    CheckMessage(e);
    return;
  } catch (const CloudSaveFormatException& e) {
    CheckMessage(e);
    return;
  }
  if (!snapshot) {
    if (!data.empty()) Fail("bytes read as no snapshot");
    return;
  }
  const std::vector<std::uint8_t> once = snapshot->Encode();
  std::optional<SavedGameSnapshot> again;
  try {
    again = SavedGameSnapshot::Decode(once);
  } catch (const std::exception& e) {
    Fail("a written snapshot does not read", e.what());
  }
  if (!again || again->Encode() != once) Fail("a snapshot writes differently the second time");
  for (const auto& [id, chunk] : snapshot->Chunks) {
    try {
      CheckRecords(chunk->Records());
    } catch (const CloudSaveFormatException& e) {
      CheckMessage(e);
    }
  }
  // However its chunks are made, one copy never decodes past its budget.
  const auto& budget = snapshot->DecodeBudget();
  if (!budget) Fail("a decoded copy without a budget");
  if (budget->Used() > budget->Limit() || budget->Limit() > CloudSaveChunkCodec::MaxDecompressedBytes)
    Fail("a copy decoded past its budget", std::to_string(budget->Used()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> input(data, data + size);  // exactly the input, for the sanitizer
  FuzzSnapshot(input);
  FuzzChunk(input, "raw1");
  FuzzChunk(input, "gz1");
  return 0;
}
