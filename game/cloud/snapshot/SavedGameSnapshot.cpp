/*
 * Turns a whole snapshot into one run of bytes and back, and answers questions about the
 * operations, chunks and writer marks it holds. ByteWriter and Reader mirror each other field by
 * field, so Encode and Decode must change together and in the same order. Decode copies chunk data
 * without unpacking it; Records() unpacks a chunk when first asked, so GetRecords and Flatten can
 * still throw on a bad chunk after Decode has succeeded. The chunks of one decoded copy share a
 * single decode budget.
 */
#include "game/cloud/snapshot/SavedGameSnapshot.h"

#include <cstring>
#include <exception>

#include "game/cloud/snapshot/CloudSaveChunkCodec.h"
#include "game/cloud/snapshot/CloudSaveFormatException.h"

namespace tarn::authcloudsave {

namespace {

constexpr std::size_t kInitialCapacity = 4096;

// The input ended inside a field; the decoder reports it as a truncated snapshot.
class EndOfInput : public std::exception {
 public:
  const char* what() const noexcept override { return "Unable to read beyond the end of the input."; }
};

// Appends fields with the lowest byte first, whatever the host's byte order. Take moves the buffer
// out, so it ends the writer's use.
class ByteWriter {
 public:
  ByteWriter() { out_.reserve(kInitialCapacity); }
  void Bytes(std::span<const std::uint8_t> bytes) { out_.insert(out_.end(), bytes.begin(), bytes.end()); }
  void Int32(std::int32_t value) { Little(static_cast<std::uint32_t>(value), 4); }
  void Int64(std::int64_t value) { Little(static_cast<std::uint64_t>(value), 8); }
  void Bool(bool value) { out_.push_back(value ? 1 : 0); }
  void String(std::string_view text) {
    // Cleaned before measuring, because the length prefix counts the bytes actually written: one
    // stray byte grows to the three bytes of U+FFFD.
    const std::string utf8 = SanitizeUtf8(text);
    auto length = static_cast<std::uint32_t>(utf8.size());
    // Seven bits go out per byte, lowest group first, with the top bit set while more follow. A
    // length of 300 becomes AC 02: 300 & 0x7F is 0x2C, marked 0xAC, and 300 >> 7 is 2.
    while (length >= 0x80) {
      out_.push_back(static_cast<std::uint8_t>(length | 0x80));
      length >>= 7;
    }
    out_.push_back(static_cast<std::uint8_t>(length));
    out_.insert(out_.end(), utf8.begin(), utf8.end());
  }
  std::vector<std::uint8_t> Take() { return std::move(out_); }

 private:
  void Little(std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  }
  std::vector<std::uint8_t> out_;
};

}  // namespace

// A cursor over bytes it does not own, so the input must outlive it. Some clamps at the end of the
// input, which keeps the position within the data and Left() from wrapping; the other reads go
// through Exactly and throw EndOfInput.
class SavedGameSnapshot::Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> data) : data_(data) {}

  std::size_t Total() const { return data_.size(); }
  std::size_t Left() const { return data_.size() - pos_; }
  // Up to `count` bytes; fewer at the end of the input.
  std::span<const std::uint8_t> Some(std::size_t count) {
    const std::size_t n = count < Left() ? count : Left();
    const auto bytes = data_.subspan(pos_, n);
    pos_ += n;
    return bytes;
  }
  std::span<const std::uint8_t> Exactly(std::size_t count) {
    // Compared with what is left rather than by adding to the position, so a huge count cannot
    // overflow the check. A failed read does not move the cursor.
    if (count > Left()) throw EndOfInput();
    return Some(count);
  }
  std::int32_t Int32() { return static_cast<std::int32_t>(Little(4)); }
  std::int64_t Int64() { return static_cast<std::int64_t>(Little(8)); }
  bool Bool() { return Exactly(1)[0] != 0; }
  std::string String() {
    const std::int32_t length = SevenBitLength();
    // The fifth length byte can set bit 31, which makes the length negative: FF FF FF FF 0F reads
    // as -1. Cast to an unsigned size it would become enormous.
    if (length < 0)
      throw CloudSaveFormatException("Invalid string length " + std::to_string(length) +
                                     " in cloud save snapshot.");
    // Checked against what is left before anything is allocated.
    const auto bytes = Exactly(static_cast<std::size_t>(length));
    return SanitizeUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }

 private:
  std::uint64_t Little(int count) {
    const auto bytes = Exactly(static_cast<std::size_t>(count));
    std::uint64_t value = 0;
    // Each byte is widened to 64 bits before the shift, since shifts of 32 and more are undefined
    // on a 32-bit integer.
    for (int i = 0; i < count; ++i)
      value |= static_cast<std::uint64_t>(bytes[static_cast<std::size_t>(i)]) << (8 * i);
    return value;
  }
  // Seven bits per byte, lowest group first, at most five bytes; the fifth carries
  // only the top four bits of 32, so anything above 0x0F there is malformed.
  std::int32_t SevenBitLength() {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      const std::uint8_t b = Exactly(1)[0];
      value |= static_cast<std::uint32_t>(b & 0x7F) << (7 * i);
      if ((b & 0x80) == 0) return static_cast<std::int32_t>(value);
    }
    const std::uint8_t last = Exactly(1)[0];
    if (last > 0x0F)
      throw CloudSaveFormatException(
          "Too many bytes in what should have been a 7-bit encoded string length.");
    value |= static_cast<std::uint32_t>(last) << 28;
    return static_cast<std::int32_t>(value);
  }

  std::span<const std::uint8_t> data_;
  std::size_t pos_ = 0;
};

// Decodes on the first call and keeps the result, so the shared budget is charged once per
// successful decode. If Decode throws, nothing is kept and the next call tries again. Without a
// shared budget the codec gives the chunk one of its own.
const PreferenceCloudSyncRecords& SavedGameChunk::Records() const {
  if (!records_) records_ = CloudSaveChunkCodec::Decode(Data, Encoding, budget_.get());
  return *records_;
}

std::vector<std::uint8_t> SavedGameSnapshot::Encode() const {
  ByteWriter w;
  w.Bytes(std::span(reinterpret_cast<const std::uint8_t*>(Magic.data()), Magic.size()));
  w.Int32(SchemaVersion);
  w.Int64(Revision);
  w.String(Writer);
  w.Int64(UpdatedAtUtcMs);
  w.Int32(static_cast<std::int32_t>(Operations.size()));
  for (const auto& operation : Operations) {
    // A null operation is written as an empty id with no parents, so the count written before the
    // loop still matches. It reads back as an empty operation, not as null.
    w.String(operation ? operation->Id : std::string());
    if (!operation) {
      w.Int32(0);
      continue;
    }
    w.Int32(static_cast<std::int32_t>(operation->Parents.size()));
    for (const auto& [key, parent] : operation->Parents) {
      w.String(key);
      w.Bool(parent.Exists);
      // A value is always written, empty when there is none, so every parent has the same layout;
      // the Exists flag tells the reader whether to keep it.
      w.String(parent.Value.value_or(std::string()));
    }
  }
  w.Int32(static_cast<std::int32_t>(Chunks.size()));
  for (const auto& [id, chunk] : Chunks) {
    const SavedGameChunk empty;
    const SavedGameChunk& c = chunk ? *chunk : empty;
    w.String(id);
    w.Int64(c.Revision);
    // An empty encoding name is written as "raw1", because the codec refuses an empty name once
    // there is data to decode.
    w.String(c.Encoding.empty() ? CloudSaveChunkCodec::RawEncoding : std::string_view(c.Encoding));
    w.Int32(c.Count);
    w.Int32(static_cast<std::int32_t>(c.Data.size()));
    w.Bytes(c.Data);
  }
  // Without marks the output ends at the last chunk, and ReadWriterMarks accepts that as a
  // snapshot with no marks.
  if (!WriterMarks.empty()) {
    w.Bytes(
        std::span(reinterpret_cast<const std::uint8_t*>(WriterMarksMagic.data()), WriterMarksMagic.size()));
    w.Int32(static_cast<std::int32_t>(WriterMarks.size()));
    for (const auto& [writer, mark] : WriterMarks) {
      w.String(writer);
      w.Int64(mark.Sequence);
      w.String(mark.OperationId);
    }
  }
  return w.Take();
}

// Bounds a count by the size of the whole input before anything loops or reads by it. Each counted
// item takes at least one byte, so a true count cannot exceed that size: 200 bytes claiming 1000
// chunks fail at once.
std::int32_t SavedGameSnapshot::ReadCount(Reader& reader) {
  const std::int32_t count = reader.Int32();
  if (count < 0 || static_cast<std::size_t>(count) > reader.Total())
    throw CloudSaveFormatException("Invalid count " + std::to_string(count) + " in cloud save snapshot.");
  return count;
}

// Empty input gives nothing rather than a failure. Any other input yields a full snapshot or
// throws, except that damage in the writer marks costs only the marks.
std::optional<SavedGameSnapshot> SavedGameSnapshot::Decode(std::span<const std::uint8_t> data) {
  if (data.empty()) return std::nullopt;
  Reader reader(data);
  // Some is used instead of Exactly so that input shorter than the magic is reported as a foreign
  // file, not as a truncated one.
  const auto magic = reader.Some(Magic.size());
  if (magic.size() != Magic.size() || std::memcmp(magic.data(), Magic.data(), Magic.size()) != 0)
    throw CloudSaveFormatException("Saved game is not a Rovenhale cloud save.");
  try {
    const std::int32_t version = reader.Int32();
    if (version >= 4)
      throw CloudSaveUnsupportedSchemaException("Cloud save schema " + std::to_string(version) +
                                                " is newer than supported " + std::to_string(SchemaVersion) +
                                                ".");
    if (version != SchemaVersion)
      throw CloudSaveFormatException("Unknown cloud save schema " + std::to_string(version) + ".");

    SavedGameSnapshot snapshot;
    snapshot.budget_ = std::make_shared<CloudSaveDecodeBudget>(CloudSaveChunkCodec::MaxDecompressedBytes,
                                                               "Cloud save copy is too large to decode.");
    snapshot.Revision = reader.Int64();
    snapshot.Writer = reader.String();
    snapshot.UpdatedAtUtcMs = reader.Int64();

    const std::int32_t operations = ReadCount(reader);
    for (std::int32_t i = 0; i < operations; ++i) {
      auto operation = std::make_shared<SavedGameOperation>();
      operation->Id = reader.String();
      const std::int32_t parents = ReadCount(reader);
      for (std::int32_t p = 0; p < parents; ++p) {
        std::string key = reader.String();
        SavedGameParent parent;
        parent.Exists = reader.Bool();
        std::string value = reader.String();
        // The value has been read even when the parent does not exist, which keeps the cursor at
        // the next field; only then is it dropped.
        if (parent.Exists) parent.Value = std::move(value);
        operation->Parents.insert_or_assign(std::move(key), std::move(parent));
      }
      snapshot.Operations.push_back(std::move(operation));
    }

    const std::int32_t chunks = ReadCount(reader);
    for (std::int32_t i = 0; i < chunks; ++i) {
      std::string id = reader.String();
      auto chunk = std::make_shared<SavedGameChunk>();
      chunk->Revision = reader.Int64();
      chunk->Encoding = reader.String();
      chunk->Count = reader.Int32();
      const std::int32_t length = ReadCount(reader);
      // Some may return fewer bytes than asked, which lets the error name the chunk instead of
      // ending in the general truncation message.
      const auto bytes = reader.Some(static_cast<std::size_t>(length));
      if (bytes.size() != static_cast<std::size_t>(length))
        throw CloudSaveFormatException("Truncated cloud save chunk '" + id + "'.");
      chunk->Data.assign(bytes.begin(), bytes.end());
      chunk->DrawOn(snapshot.budget_);
      // When an id occurs twice, the later chunk replaces the earlier one.
      snapshot.Chunks.insert_or_assign(std::move(id), std::move(chunk));
    }
    ReadWriterMarks(reader, snapshot);
    return snapshot;
  } catch (const EndOfInput&) {
    // The end-of-input error travels nested inside the format exception, so callers need to handle
    // only the latter.
    std::throw_with_nested(CloudSaveFormatException("Truncated cloud save snapshot."));
  }
}

void SavedGameSnapshot::ReadWriterMarks(Reader& reader, SavedGameSnapshot& snapshot) {
  const auto magic = reader.Some(WriterMarksMagic.size());
  if (magic.size() != WriterMarksMagic.size() ||
      std::memcmp(magic.data(), WriterMarksMagic.data(), WriterMarksMagic.size()) != 0)
    return;  // trailing bytes of another writer, ignored as the layout says
  // A damaged trailer leaves no marks: the in-doubt check then falls back on the log.
  try {
    const std::int32_t count = ReadCount(reader);
    for (std::int32_t i = 0; i < count; ++i) {
      std::string writer = reader.String();
      SavedGameWriterMark mark;
      mark.Sequence = reader.Int64();
      mark.OperationId = reader.String();
      // Checked after the whole entry is read, so a skipped mark does not misalign the next one.
      if (mark.Sequence > 0) snapshot.WriterMarks.insert_or_assign(std::move(writer), std::move(mark));
    }
  } catch (const std::exception&) {
    // Marks read before the damage go too: if the third of three is cut short, the first two are
    // dropped as well.
    snapshot.WriterMarks.clear();
  }
}

SavedGameWriterMark SavedGameSnapshot::MarkOf(std::string_view writer) const {
  const auto it = WriterMarks.find(writer);
  return it != WriterMarks.end() ? it->second : SavedGameWriterMark{};
}

// Keeps the higher sequence for each writer and never lowers one. With 5 here, a 7 from the other
// side replaces the whole mark, so sequence and operation id stay paired; a 3 or another 5 changes
// nothing.
void SavedGameSnapshot::RaiseMarks(const SavedGameSnapshot& other) {
  for (const auto& [writer, mark] : other.WriterMarks) {
    auto [it, added] = WriterMarks.try_emplace(writer, mark);
    if (!added && mark.Sequence > it->second.Sequence) it->second = mark;
  }
}

std::optional<std::string> SavedGameSnapshot::LastOperationId() const {
  if (Operations.empty() || !Operations.back()) return std::nullopt;
  return Operations.back()->Id;
}

bool SavedGameSnapshot::HasOperation(std::string_view id) const {
  // An empty id matches nothing, since it is also what a null operation turns into when encoded.
  if (id.empty()) return false;
  for (const auto& operation : Operations)
    if (operation && operation->Id == id) return true;
  return false;
}

PreferenceCloudSyncRecords SavedGameSnapshot::GetRecords(std::string_view chunkId) const {
  const auto it = Chunks.find(chunkId);
  if (it == Chunks.end() || !it->second) return {};
  return it->second->Records();
}

// Builds a new chunk and puts it in place last, so a failure in encoding leaves the old chunk as
// it was. Encode sets the chunk's encoding through its second argument, and the data must stay
// paired with it.
void SavedGameSnapshot::SetChunk(std::string_view chunkId, const PreferenceCloudSyncRecords& records,
                                 std::int64_t revision) {
  auto chunk = std::make_shared<SavedGameChunk>();
  chunk->Revision = revision;
  chunk->Data = CloudSaveChunkCodec::Encode(records, chunk->Encoding);
  chunk->Count = static_cast<std::int32_t>(records.size());
  Chunks.insert_or_assign(std::string(chunkId), std::move(chunk));
}

void SavedGameSnapshot::AddOperation(std::shared_ptr<const SavedGameOperation> operation) {
  Operations.push_back(std::move(operation));
  // Drops the oldest entries from the front and keeps the last MaxOperationIds, so HasOperation no
  // longer finds an id that has been pushed out.
  if (Operations.size() > static_cast<std::size_t>(MaxOperationIds))
    Operations.erase(Operations.begin(), Operations.end() - MaxOperationIds);
}

// Adds up the stored counts without decoding a chunk. For a decoded copy these are the numbers the
// input stated, which may differ from what Records() yields.
std::int64_t SavedGameSnapshot::CountRecords() const {
  std::int64_t total = 0;
  for (const auto& [id, chunk] : Chunks)
    if (chunk) total += chunk->Count;
  return total;
}

// Merges all chunks into one map, decoding those not yet decoded. A key found in several chunks
// keeps the record modified last; on equal times the chunk visited first wins. With times 10 and
// 10 the first stays, with 10 and 11 the second replaces both record and chunk id.
SavedGameSnapshot::FlatMap SavedGameSnapshot::Flatten() const {
  FlatMap flat;
  for (const auto& [id, chunk] : Chunks) {
    if (!chunk) continue;
    for (const auto& [key, record] : chunk->Records()) {
      auto it = flat.find(key);
      if (it == flat.end()) {
        FlatRecord entry{id, record};
        entry.Record.key = key;
        flat.emplace(key, std::move(entry));
      } else if (record.modifiedAtUtcMs > it->second.Record.modifiedAtUtcMs) {
        it->second.Chunk = id;
        it->second.Record = record;
        it->second.Record.key = key;
      }
    }
  }
  return flat;
}

}  // namespace tarn::authcloudsave
