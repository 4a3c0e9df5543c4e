#include "game/cloud/snapshot/CloudSaveChunkCodec.h"

#include <zlib.h>

#include <algorithm>
#include <string>

#include "game/cloud/snapshot/CloudSaveFormatException.h"

namespace tarn::authcloudsave {

namespace {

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
  if (text.size() < CompressThresholdBytes) return std::vector<std::uint8_t>(text.begin(), text.end());
  encoding = std::string(GzipEncoding);
  return Compress(text);
}

std::vector<std::uint8_t> CloudSaveChunkCodec::Compress(std::string_view text) {
  z_stream stream{};
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, kGzipWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("Cloud save chunk compressor could not start.");
  DeflateGuard guard{stream};
  std::vector<std::uint8_t> out(text.size() / 3 + 64);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  std::size_t produced = 0;
  for (;;) {
    if (produced == out.size()) out.resize(out.size() * 2);
    stream.next_out = out.data() + produced;
    stream.avail_out = static_cast<uInt>(out.size() - produced);
    const int code = deflate(&stream, Z_FINISH);
    produced = out.size() - stream.avail_out;
    if (code == Z_STREAM_END) break;
    if (code != Z_OK && code != Z_BUF_ERROR) throw std::runtime_error(ZlibMessage(stream, code));
  }
  out.resize(produced);
  return out;
}

std::vector<std::uint8_t> CloudSaveChunkCodec::Decompress(std::span<const std::uint8_t> data) {
  z_stream stream{};
  if (inflateInit2(&stream, kGzipWindowBits) != Z_OK)
    throw CloudSaveFormatException("Cloud save chunk decompressor could not start.");
  InflateGuard guard{stream};
  // One byte of room beyond the cap tells "exactly the cap" from "more".
  constexpr std::size_t kLimit = MaxDecompressedBytes + 1;
  std::vector<std::uint8_t> out(std::clamp<std::size_t>(data.size() * 4, 64, kLimit));
  stream.next_in = const_cast<Bytef*>(data.data());
  stream.avail_in = static_cast<uInt>(data.size());
  std::size_t produced = 0;
  for (;;) {
    if (produced == out.size()) out.resize(std::min(out.size() * 2, kLimit));
    stream.next_out = out.data() + produced;
    stream.avail_out = static_cast<uInt>(out.size() - produced);
    const int code = inflate(&stream, Z_NO_FLUSH);
    produced = out.size() - stream.avail_out;
    if (produced > MaxDecompressedBytes) throw CloudSaveFormatException("Cloud save chunk is too large.");
    if (code == Z_STREAM_END) {
      if (stream.avail_in == 0) break;
      inflateReset(&stream);  // another gzip member follows
      continue;
    }
    if (code == Z_OK) continue;
    if (code == Z_BUF_ERROR && stream.avail_out == 0) continue;
    if (code == Z_BUF_ERROR) throw CloudSaveFormatException("unexpected end of gzip stream");
    throw CloudSaveFormatException(ZlibMessage(stream, code));
  }
  out.resize(produced);
  return out;
}

PreferenceCloudSyncRecords CloudSaveChunkCodec::Decode(std::span<const std::uint8_t> data,
                                                       std::string_view encoding) {
  if (data.empty()) return {};
  if (encoding == GzipEncoding) {
    const std::vector<std::uint8_t> inflated = Decompress(data);
    return Parse(
        SanitizeUtf8(std::string_view(reinterpret_cast<const char*>(inflated.data()), inflated.size())));
  }
  if (encoding == RawEncoding)
    return Parse(SanitizeUtf8(std::string_view(reinterpret_cast<const char*>(data.data()), data.size())));
  throw CloudSaveFormatException("Unknown cloud save chunk encoding '" + SanitizeUtf8(encoding) + "'.");
}

PreferenceCloudSyncRecords CloudSaveChunkCodec::Parse(std::string_view text) {
  PreferenceCloudSyncRecords records;
  std::array<std::string, 4> fields;
  std::string buffer;
  std::size_t completed = 0;  // fields of the current line already ended by a TAB
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\t') {
      if (completed > 2) throw CloudSaveFormatException("Too many fields in cloud save chunk record.");
      fields[completed++] = std::move(buffer);
      buffer.clear();
    } else if (c == '\n') {
      if (completed != 3) throw CloudSaveFormatException("Too few fields in cloud save chunk record.");
      fields[3] = std::move(buffer);
      buffer.clear();
      AddRecord(records, fields);
      completed = 0;
    } else if (c == '\\') {
      if (i + 1 >= text.size()) throw CloudSaveFormatException("Broken escape sequence in cloud save chunk.");
      const char escaped = text[++i];
      if (escaped == '\\') {
        buffer += '\\';
      } else if (escaped == 'n') {
        buffer += '\n';
      } else if (escaped == 't') {
        buffer += '\t';
      } else {
        throw CloudSaveFormatException("Unknown escape sequence in cloud save chunk.");
      }
    } else {
      buffer += c;
    }
  }
  if (completed != 0 || !buffer.empty()) throw CloudSaveFormatException("Truncated cloud save chunk.");
  return records;
}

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
