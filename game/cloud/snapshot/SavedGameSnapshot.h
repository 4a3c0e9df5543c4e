#pragma once

// The cloud snapshot: every synchronised preference value of a player, grouped into
// named chunks, with a short log of the operations that wrote it so that two copies
// that moved apart can be merged three-way. It is the whole data of one saved game.
// Chunk data stays encoded until its records are asked for; chunks and operations never
// change once built and are shared between snapshots. An optional trailer after the
// last chunk holds each writer's high-water mark (the count of its writes and the last
// one's id), which never rolls over as the 10-entry log does, so a device can always
// tell whether its own in-doubt write landed. The bytes: docs/cloud-snapshot.md.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/cloud/snapshot/PreferenceCloudSyncRecord.h"

namespace tarn::authcloudsave {

class CloudSaveDecodeBudget;

// The value an additive key had just before an operation changed it.
struct SavedGameParent {
  bool Exists = false;
  std::optional<std::string> Value;  // absent when the key did not exist
  bool operator==(const SavedGameParent&) const = default;
};

// One entry of the operation log.
class SavedGameOperation {
 public:
  // 32 lowercase hex digits for a normal write, "m" and 32 digits for a merge.
  std::string Id;
  // For each additive key the operation changed, its value before.
  std::map<std::string, SavedGameParent, OrdinalLess> Parents;
};

// How far one writer's writes reach into a snapshot.
struct SavedGameWriterMark {
  std::int64_t Sequence = 0;  // the writer's writes so far, its first being 1
  std::string OperationId;    // the id of its write with that sequence
  bool operator==(const SavedGameWriterMark&) const = default;
};

// One named group of records, as stored.
class SavedGameChunk {
 public:
  std::int64_t Revision = 0;  // the snapshot revision at which the chunk was written
  std::string Encoding;       // "raw1" or "gz1"
  std::int32_t Count = 0;     // records, as the writer stored them
  std::vector<std::uint8_t> Data;

  // The decoded records, decoded on first use and kept; a chunk that does not decode
  // throws CloudSaveFormatException every time it is asked.
  const PreferenceCloudSyncRecords& Records() const;
  // The budget of the copy this chunk was read from, shared by all its chunks.
  void DrawOn(std::shared_ptr<CloudSaveDecodeBudget> budget) { budget_ = std::move(budget); }

 private:
  mutable std::optional<PreferenceCloudSyncRecords> records_;
  std::shared_ptr<CloudSaveDecodeBudget> budget_;
};

class SavedGameSnapshot {
 public:
  static constexpr std::int32_t SchemaVersion = 3;
  static constexpr std::int32_t MaxOperationIds = 10;
  static constexpr std::string_view Magic = "RVHS";
  static constexpr std::string_view MainChunk = "main";
  static constexpr std::string_view WriterMarksMagic = "RVHW";

  using ChunkMap = std::map<std::string, std::shared_ptr<const SavedGameChunk>, OrdinalLess>;
  using OperationList = std::vector<std::shared_ptr<const SavedGameOperation>>;
  struct FlatRecord {
    std::string Chunk;
    PreferenceCloudSyncRecord Record;
  };
  using FlatMap = std::map<std::string, FlatRecord, OrdinalLess>;

  std::int64_t Revision = 0;
  std::string Writer;  // the writing installation's id; may be empty
  std::int64_t UpdatedAtUtcMs = 0;
  OperationList Operations;  // oldest first
  ChunkMap Chunks;
  std::map<std::string, SavedGameWriterMark, OrdinalLess> WriterMarks;

  std::vector<std::uint8_t> Encode() const;
  // Nothing for no data. Throws CloudSaveUnsupportedSchemaException for a newer
  // schema and CloudSaveFormatException for any other failure.
  // Its chunks, decoded when asked, share one budget of MaxDecompressedBytes.
  static std::optional<SavedGameSnapshot> Decode(std::span<const std::uint8_t> data);
  // The decoding budget the copy was read with; none for a snapshot built here.
  const std::shared_ptr<CloudSaveDecodeBudget>& DecodeBudget() const { return budget_; }

  // The writer's mark; sequence 0 when it has none.
  SavedGameWriterMark MarkOf(std::string_view writer) const;
  // Raises each writer's mark to `other`'s where that one is further (a merge keeps
  // what either side contains).
  void RaiseMarks(const SavedGameSnapshot& other);

  std::optional<std::string> LastOperationId() const;
  bool HasOperation(std::string_view id) const;
  // A copy of the chunk's records; empty when there is no such chunk.
  PreferenceCloudSyncRecords GetRecords(std::string_view chunkId) const;
  // Replaces the chunk with `records` encoded at `revision`.
  void SetChunk(std::string_view chunkId, const PreferenceCloudSyncRecords& records, std::int64_t revision);
  // Appends, keeping only the newest MaxOperationIds entries.
  void AddOperation(std::shared_ptr<const SavedGameOperation> operation);
  // The stored counts of every chunk (nothing is decoded).
  std::int64_t CountRecords() const;
  // Every record by key with its chunk. Chunks are visited in id order; a key found
  // in several keeps the newest record, the first chunk's on equal times.
  FlatMap Flatten() const;

 private:
  class Reader;
  // An int32 count that is neither negative nor larger than the whole input.
  static std::int32_t ReadCount(Reader& reader);
  static void ReadWriterMarks(Reader& reader, SavedGameSnapshot& snapshot);
  std::shared_ptr<CloudSaveDecodeBudget> budget_;
};

}  // namespace tarn::authcloudsave
