/*
 * Turns preference records into the bytes of one snapshot chunk and back. The text form has one
 * line per record, with key, value type, modification time and value split by TABs, and longer
 * texts are stored as gzip. Decoding streams the text in pieces through a character-level parser,
 * which charges a decode budget as it goes. A malformed line throws and so loses the whole chunk,
 * while an over-long key or value, or a value nested too deeply, costs only its own record.
 */
#include "game/cloud/snapshot/CloudSaveChunkCodec.h"

#include <zlib.h>

#include <algorithm>
#include <set>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "game/cloud/snapshot/CloudSaveFormatException.h"

namespace tarn::authcloudsave {

namespace {

// Used in both directions; with the added 16, inflate accepts gzip data only and reports a plain
// zlib stream as an error.
constexpr int kGzipWindowBits = 15 + 16;  // deflate window of 32 KiB, gzip wrapper

std::string ZlibMessage(const z_stream& stream, int code) {
  if (stream.msg != nullptr) return stream.msg;
  return zError(code);
}

// Ends the zlib stream whatever way the scope is left.
struct InflateGuard {
  z_stream& stream;
  ~InflateGuard() { inflateEnd(&stream); }
};
struct DeflateGuard {
  z_stream& stream;
  ~DeflateGuard() { deflateEnd(&stream); }
};

}  // namespace

// Escaping leaves raw TABs and newlines to mean only field end and record end. A key of a, TAB, b
// is written as a, backslash, t, b, which Parser::Step reverses.
void CloudSaveChunkCodec::AppendEscaped(std::string& text, std::string_view value) {
  for (const char c : value) {
    switch (c) {
      case '\t':
        text += "\\t";
        break;
      case '\n':
        text += "\\n";
        break;
      case '\\':
        text += "\\\\";
        break;
      default:
        text += c;
    }
  }
}

// Sets `encoding` on every path; it must be kept with the bytes, since Decode chooses its route by
// it. No records give no bytes, which Decode turns back into an empty set.
std::vector<std::uint8_t> CloudSaveChunkCodec::Encode(const PreferenceCloudSyncRecords& records,
                                                      std::string& encoding) {
  encoding = std::string(RawEncoding);
  if (records.empty()) return {};
  std::string text;
  text.reserve(records.size() * 48);
  for (const auto& [key, record] : records) {
    AppendEscaped(text, SanitizeUtf8(key));
    text += '\t';
    text += std::to_string(static_cast<std::int32_t>(record.valueType));
    text += '\t';
    text += std::to_string(record.modifiedAtUtcMs);
    text += '\t';
    AppendEscaped(text, SanitizeUtf8(record.value));
    text += '\n';
  }
  // A text of exactly CompressThresholdBytes is already compressed.
  if (text.size() < CompressThresholdBytes) return std::vector<std::uint8_t>(text.begin(), text.end());
  encoding = std::string(GzipEncoding);
  return Compress(text);
}

std::vector<std::uint8_t> CloudSaveChunkCodec::Compress(std::string_view text) {
  z_stream stream{};
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, kGzipWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("Cloud save chunk compressor could not start.");
  DeflateGuard guard{stream};
  // A first guess that may be too small: 300 bytes of text start with 164, then 328. The 64 keeps
  // the size above zero, so doubling always makes room.
  std::vector<std::uint8_t> out(text.size() / 3 + 64);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  std::size_t produced = 0;
  for (;;) {
    if (produced == out.size()) out.resize(out.size() * 2);
    // Worked out anew each round, because the resize may have moved the buffer.
    stream.next_out = out.data() + produced;
    stream.avail_out = static_cast<uInt>(out.size() - produced);
    const int code = deflate(&stream, Z_FINISH);
    produced = out.size() - stream.avail_out;
    if (code == Z_STREAM_END) break;
    // With Z_FINISH these two codes mean that the output space ran out, so the loop grows the
    // buffer and calls again.
    if (code != Z_OK && code != Z_BUF_ERROR) throw std::runtime_error(ZlibMessage(stream, code));
  }
  out.resize(produced);
  return out;
}

void CloudSaveDecodeBudget::Charge(std::size_t bytes) {
  // Compared by subtraction so that a huge `bytes` cannot overflow the sum. With a limit of 100
  // and 90 used, 10 more pass and 11 throw, leaving used_ as it was.
  if (bytes > limit_ - used_) throw CloudSaveFormatException(refusal_);
  used_ += bytes;
}

// Hands the inflated data to `sink` piece by piece. Each view points into a reused buffer, so the
// sink must copy what it keeps. Pieces delivered before an error are not taken back, and an
// exception from the sink ends the inflation.
template <class Sink>
void CloudSaveChunkCodec::Inflate(std::span<const std::uint8_t> data, Sink&& sink) {
  z_stream stream{};
  if (inflateInit2(&stream, kGzipWindowBits) != Z_OK)
    throw CloudSaveFormatException("Cloud save chunk decompressor could not start.");
  InflateGuard guard{stream};
  // Small pieces: what the data inflates to is never held whole here.
  std::array<std::uint8_t, 64 * 1024> piece{};
  stream.next_in = const_cast<Bytef*>(data.data());
  stream.avail_in = static_cast<uInt>(data.size());
  for (;;) {
    stream.next_out = piece.data();
    stream.avail_out = static_cast<uInt>(piece.size());
    const int code = inflate(&stream, Z_NO_FLUSH);
    const std::size_t produced = piece.size() - stream.avail_out;
    if (produced > 0) sink(std::string_view(reinterpret_cast<const char*>(piece.data()), produced));
    if (code == Z_STREAM_END) {
      if (stream.avail_in == 0) return;
      // The reset keeps the input position, so decoding goes on right after the finished member.
      // Trailing bytes that are not gzip therefore fail at the next header check.
      inflateReset(&stream);  // another gzip member follows
      continue;
    }
    if (code == Z_OK) continue;
    if (code == Z_BUF_ERROR && stream.avail_out == 0) continue;
    // Input is used up and the end of the stream was not reached: the data was cut short.
    if (code == Z_BUF_ERROR) throw CloudSaveFormatException("unexpected end of gzip stream");
    throw CloudSaveFormatException(ZlibMessage(stream, code));
  }
}

std::vector<std::uint8_t> CloudSaveChunkCodec::Decompress(std::span<const std::uint8_t> data) {
  std::vector<std::uint8_t> out;
  Inflate(data, [&out](std::string_view piece) {
    if (piece.size() > MaxDecompressedBytes - out.size())
      throw CloudSaveFormatException("Cloud save chunk is too large.");
    out.insert(out.end(), piece.begin(), piece.end());
  });
  return out;
}

// A bracket count, not a JSON check: closing brackets need not match in kind, and brackets inside
// strings are ignored. Text not starting with a bracket after white space returns false. With
// limit 2, [[1],"[["] passes and [[[ is refused at its third bracket.
bool CloudSaveChunkCodec::NestsDeeperThan(std::string_view value, std::size_t limit) {
  std::size_t begin = 0;
  while (begin < value.size() && (value[begin] == ' ' || (value[begin] >= '\t' && value[begin] <= '\r')))
    ++begin;
  if (begin == value.size() || (value[begin] != '[' && value[begin] != '{')) return false;
  std::size_t depth = 0;  // containers open
  bool inString = false;
  bool escaped = false;
  for (std::size_t i = begin; i < value.size(); ++i) {
    const char c = value[i];
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      // Only reached with an open container; a stray closing bracket would otherwise wrap the
      // unsigned depth.
      --depth;
    }
  }
  return false;
}

namespace {

// Each refused key is reported once per run; without an application (a fuzzer)
// nothing is logged.
struct RefusedCloudValues {
  std::set<std::string> keys;
};

void Refuse(const std::string& key, const std::string& why) {
  engine::Application* app = engine::Application::Current();
  if (app == nullptr || !app->State<RefusedCloudValues>().keys.insert(key).second) return;
  constexpr std::size_t kShown = 64;
  // Only the log text is cut; the set holds the key as passed in, so long keys with the same start
  // are still reported separately.
  const std::string shown = key.size() > kShown ? key.substr(0, kShown) + "..." : key;
  engine::Debug::LogWarning("[CloudSave] Cloud value of '" + shown + "' refused: " + why +
                            "; the rest of the copy applies.");
}

}  // namespace

// The record text read one character at a time, so a piece may end anywhere.
class CloudSaveChunkCodec::Parser {
 public:
  // Keeps a reference, so the budget must outlive the parser.
  explicit Parser(CloudSaveDecodeBudget& budget) : budget_(budget) {}

  void Feed(std::string_view piece) {
    // Charged before parsing, and in decompressed bytes, so a small gzip chunk that expands hugely
    // stops early.
    budget_.Charge(piece.size());
    for (const char c : piece) Step(c);
  }

  // Valid only right after a newline or with no text at all. Hands the records out by move, so it
  // is called once, at the end.
  PreferenceCloudSyncRecords Finish() {
    if (escape_) throw CloudSaveFormatException("Broken escape sequence in cloud save chunk.");
    if (completed_ != 0 || !buffer_.empty() || oversized_)
      throw CloudSaveFormatException("Truncated cloud save chunk.");
    return std::move(records_);
  }

 private:
  // Counts bytes after unescaping, so an escaped pair counts as one; exactly MaxValueBytes still
  // fit.
  void Append(char c) {
    // Past the cap only the fact is kept: the field is refused at its line's end.
    if (buffer_.size() < MaxValueBytes) {
      buffer_ += c;
    } else {
      oversized_ = true;
    }
  }

  // For k, TAB, 1, TAB, 5, TAB, v, newline, completed_ climbs from 0 to 3 at the TABs; the newline
  // stores v as the fourth field and returns it to 0.
  void Step(char c) {
    if (escape_) {
      escape_ = false;
      if (c == '\\') {
        Append('\\');
      } else if (c == 'n') {
        Append('\n');
      } else if (c == 't') {
        Append('\t');
      } else {
        throw CloudSaveFormatException("Unknown escape sequence in cloud save chunk.");
      }
      return;
    }
    if (c == '\t') {
      // Also keeps the index below within fields_.
      if (completed_ > 2) throw CloudSaveFormatException("Too many fields in cloud save chunk record.");
      fieldOversized_[completed_] = oversized_;
      fields_[completed_++] = std::move(buffer_);
      buffer_.clear();
      oversized_ = false;
    } else if (c == '\n') {
      if (completed_ != 3) throw CloudSaveFormatException("Too few fields in cloud save chunk record.");
      fieldOversized_[3] = oversized_;
      fields_[3] = std::move(buffer_);
      buffer_.clear();
      oversized_ = false;
      completed_ = 0;
      EndLine();
    } else if (c == '\\') {
      escape_ = true;
    } else {
      Append(c);
    }
  }

  void EndLine() {
    // Done on whole fields, because a multi-byte character may be split between two pieces.
    for (std::string& field : fields_) field = SanitizeUtf8(field);
    if (fieldOversized_[1] || fieldOversized_[2])
      throw CloudSaveFormatException("Invalid cloud save chunk record '" + fields_[0].substr(0, 64) + "'.");
    if (fieldOversized_[0] || fieldOversized_[3]) {
      // Checked as the other records are, then left out.
      std::array<std::string, 4> check = fields_;
      PreferenceCloudSyncRecords discard;
      check[3].clear();
      // Run only for its checks: a bad type or time still throws for a record that is dropped. It
      // works on a copy because AddRecord moves the key out, and Refuse needs it afterwards.
      AddRecord(discard, check);
      Refuse(fields_[0], "more than " + std::to_string(MaxValueBytes) + " bytes");
      return;
    }
    if (NestsDeeperThan(fields_[3], MaxValueDepth)) {
      std::array<std::string, 4> check = fields_;
      PreferenceCloudSyncRecords discard;
      check[3].clear();
      AddRecord(discard, check);
      Refuse(fields_[0], "nested deeper than " + std::to_string(MaxValueDepth) + " levels");
      return;
    }
    // Makes many tiny records cost more than their text, which Feed has already charged.
    budget_.Charge(RecordOverheadBytes);
    AddRecord(records_, fields_);
  }

  CloudSaveDecodeBudget& budget_;
  PreferenceCloudSyncRecords records_;
  std::array<std::string, 4> fields_;
  std::array<bool, 4> fieldOversized_{};
  std::string buffer_;
  std::size_t completed_ = 0;  // fields of the current line already ended by a TAB
  bool oversized_ = false;
  // Outlives a piece: a backslash ending one piece is completed by the first character of the
  // next.
  bool escape_ = false;
};

// A caller can pass one budget to several calls to bound their total; with null, this chunk gets
// its own limit.
PreferenceCloudSyncRecords CloudSaveChunkCodec::Decode(std::span<const std::uint8_t> data,
                                                       std::string_view encoding,
                                                       CloudSaveDecodeBudget* budget) {
  if (data.empty()) return {};
  if (encoding != GzipEncoding && encoding != RawEncoding)
    throw CloudSaveFormatException("Unknown cloud save chunk encoding '" + SanitizeUtf8(encoding) + "'.");
  CloudSaveDecodeBudget own(MaxDecompressedBytes, "Cloud save chunk is too large.");
  Parser parser(budget != nullptr ? *budget : own);
  if (encoding == GzipEncoding) {
    Inflate(data, [&parser](std::string_view piece) { parser.Feed(piece); });
  } else {
    parser.Feed(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
  }
  return parser.Finish();
}

// Consumes the key and value of `fields`. The last record of a repeated key wins whatever its
// time: times 9 and then 5 leave 5.
void CloudSaveChunkCodec::AddRecord(PreferenceCloudSyncRecords& records, std::array<std::string, 4>& fields) {
  const std::optional<std::int32_t> valueType = ParseInt32(fields[1]);
  const std::optional<std::int64_t> modifiedAt = ParseInt64(fields[2]);
  if (!valueType || *valueType < 0 || *valueType > 2 || !modifiedAt)
    throw CloudSaveFormatException("Invalid cloud save chunk record '" + fields[0] + "'.");
  PreferenceCloudSyncRecord record;
  record.key = fields[0];
  record.valueType = static_cast<PreferenceCloudSyncValueType>(*valueType);
  record.modifiedAtUtcMs = *modifiedAt;
  record.value = std::move(fields[3]);
  records.insert_or_assign(std::move(fields[0]), std::move(record));
}

}  // namespace tarn::authcloudsave
