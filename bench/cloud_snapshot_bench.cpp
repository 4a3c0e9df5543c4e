// Writing and reading a player's cloud save of about 50 KB of chunk text ("main" and
// twelve cars' chunks, most above the 512-byte compression threshold), beside zlib
// alone on the same texts at the same level. Encoding is every chunk through the
// codec and the snapshot's bytes; decoding is the snapshot's bytes and every chunk's
// records. Medians of 5 repetitions; MB/s counts chunk text. See bench/README.md.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/cloud/snapshot/CloudSaveChunkCodec.h"
#include "game/cloud/snapshot/SavedGameSnapshot.h"

namespace {

using tarn::authcloudsave::CloudSaveChunkCodec;
using tarn::authcloudsave::PreferenceCloudSyncRecord;
using tarn::authcloudsave::PreferenceCloudSyncRecords;
using tarn::authcloudsave::PreferenceCloudSyncValueType;
using tarn::authcloudsave::SavedGameOperation;
using tarn::authcloudsave::SavedGameSnapshot;

// Builds one fixed save in memory and pushes it through four timed loops: snapshot encode,
// snapshot decode, gzip compress and gzip inflate. BuildSave makes the records and, from the same
// records, the plain texts that zlib gets, so both sides work on equal content. Each loop reports
// its speed against the same text size, whatever the packed size is. The reporter collects the
// median of each benchmark as its runs arrive and prints them together once all have finished,
// with totals that main takes from its own build of the save.
constexpr std::int64_t kTime = 1'735'689'600'000;

// The save's chunks: what the game keeps in "main" and in each car's chunk, with
// values of the lengths the game writes (progress records, colours, part lists).
struct SaveData {
  // Ordered by chunk id as strings, so "car_Car10" comes before "car_Car2" and "main" is last;
  // texts follows the same order.
  std::map<std::string, PreferenceCloudSyncRecords> chunks;
  std::vector<std::string> texts;  // each chunk's record text, for zlib alone
  // The sum of the sizes in texts, before any compression: the byte count behind every MB/s
  // figure.
  std::size_t textBytes = 0;
};

// The key is stored twice, as the map's key and inside the record. emplace keeps the first record
// when a key comes again, so keys must differ within a chunk or the save gets smaller without
// notice.
void Add(PreferenceCloudSyncRecords& records, const std::string& key, std::string value,
         PreferenceCloudSyncValueType type, std::int64_t offset) {
  records.emplace(key, PreferenceCloudSyncRecord{key, std::move(value), type, kTime + offset});
}

// Four comma-separated numbers from a linear generator whose state the caller keeps, so every
// colour differs from run to run of the loop but not from one program start to the next. Unsigned
// overflow wraps, which the step relies on. From seed 7 the first state is 7 * 1664525 +
// 1013904223 = 1025555898, whose last four digits give "0.5898".
std::string Colour(std::uint32_t& seed) {
  std::string out;
  for (int i = 0; i < 4; ++i) {
    seed = seed * 1664525u + 1013904223u;
    if (i > 0) out += ',';
    out += "0." + std::to_string(seed % 10000);
  }
  return out;
}

// Deterministic, since the seed is fixed: each benchmark and main build their own copy and still
// get identical records. "main" has 50 records (5 + 40 + 5) and each car has 120 (14 parts * 8, 4
// colours and 4 settings), 1,490 in all.
SaveData BuildSave() {
  SaveData save;
  std::uint32_t seed = 7;
  // This reference stays valid while the car chunks are added below, because inserting into a
  // std::map does not move its elements.
  auto& main = save.chunks["main"];
  std::string progress = R"({"level":37,"xp":128455,"dailyQuests":[)";
  for (int i = 0; i < 12; ++i)
    progress += R"({"id":"quest_)" + std::to_string(i) + R"(","progress":)" + std::to_string(i * 7) + "},";
  // Each quest above ends in a comma, so a final entry without one is needed to close the list as
  // valid JSON.
  progress += R"({"id":"last","progress":0}],"lastLogin":"2025-01-01T00:00:00Z"})";
  Add(main, "PlayerProgress", progress, PreferenceCloudSyncValueType::String, 1);
  Add(main, "Money", "1250340", PreferenceCloudSyncValueType::Int, 2);
  Add(main, "Puzzle", "412", PreferenceCloudSyncValueType::Int, 3);
  // Holds a tab, which also separates the fields of a record's text, and a backslash, so the
  // escaping meets both.
  Add(main, "Nickname", "Night\tRider \\ 77", PreferenceCloudSyncValueType::String, 4);
  std::string cars = R"({"list":[)";
  for (int i = 0; i < 12; ++i) cars += "\"Car" + std::to_string(i) + "\",";
  cars += R"("Rio"]})";
  Add(main, "BuyCarData", cars, PreferenceCloudSyncValueType::String, 5);
  for (int i = 0; i < 40; ++i)
    Add(main, "Achievement_" + std::to_string(i), std::to_string(i * 13), PreferenceCloudSyncValueType::Int,
        6 + i);
  for (int i = 0; i < 5; ++i)
    Add(main, "TLE_Points_Data_Event" + std::to_string(i),
        R"({"_intProperties":[{"key":"Score","value":)" + std::to_string(i * 100) +
            R"(}],"_floatProperties":[],"_stringProperties":[{"key":"ClaimedCar_300","value":"Rio"}]})",
        PreferenceCloudSyncValueType::String, 50 + i);

  const char* parts[] = {"wheelTuning", "spoilerTuning", "bumperFront", "bumperRear", "exhaust",
                         "hood",        "skirt",         "neon",        "window",     "engine",
                         "turbo",       "nitro",         "brakes",      "gearbox"};
  for (int car = 0; car < 12; ++car) {
    const std::string id = "Car" + std::to_string(car);
    auto& chunk = save.chunks["car_" + id];
    for (const char* part : parts) {
      // The choice depends on the car (car 7 gets "2"), so the chunks are not plain copies of each
      // other.
      Add(chunk, id + part + "Selected", std::to_string(car % 5), PreferenceCloudSyncValueType::Int, 100);
      for (int level = 0; level < 7; ++level)
        Add(chunk, id + part + "Buy" + std::to_string(level), "1", PreferenceCloudSyncValueType::Int,
            101 + level);
    }
    for (const char* paint : {"colorBody", "colorRims", "colorNeon", "colorWindow"})
      Add(chunk, id + paint, Colour(seed), PreferenceCloudSyncValueType::String, 200);
    // One value for all four settings of a car: car 3 gives 111 % 100, so "0.11".
    for (const char* setting : {"camberFront", "camberRear", "suspensionFront", "suspensionRear"})
      Add(chunk, id + setting, "0." + std::to_string(car * 37 % 100), PreferenceCloudSyncValueType::Float,
          300);
  }

  // One line per record: key, type number, time and value between tabs, with key and value escaped
  // by the codec's own function so that free text cannot break the fields apart.
  for (const auto& [id, records] : save.chunks) {
    std::string text;
    for (const auto& [key, r] : records) {
      CloudSaveChunkCodec::AppendEscaped(text, key);
      text += '\t' + std::to_string(static_cast<int>(r.valueType)) + '\t' +
              std::to_string(r.modifiedAtUtcMs) + '\t';
      CloudSaveChunkCodec::AppendEscaped(text, r.value);
      text += '\n';
    }
    // Has to come before the move, after which the size of text is unspecified.
    save.textBytes += text.size();
    save.texts.push_back(std::move(text));
  }
  return save;
}

// Hands each chunk to SetChunk with the same revision as the snapshot and returns before Encode is
// called. The ten operation ids are 31 letters and one digit, so they are distinct and 32
// characters long; more than ten operations would make longer ids.
SavedGameSnapshot EncodedSnapshot(const SaveData& save) {
  SavedGameSnapshot snapshot;
  snapshot.Revision = 41;
  snapshot.Writer = std::string(32, 'a');
  snapshot.UpdatedAtUtcMs = kTime;
  for (int i = 0; i < 10; ++i) {
    auto op = std::make_shared<SavedGameOperation>();
    op->Id = std::string(31, 'b') + std::to_string(i);
    snapshot.AddOperation(op);
  }
  for (const auto& [id, records] : save.chunks) snapshot.SetChunk(id, records, 41);
  return snapshot;
}

void BM_Encode(benchmark::State& state) {
  const SaveData save = BuildSave();
  for (auto _ : state) {
    // Rebuilt in every pass so that the SetChunk work is timed together with Encode; only the
    // building of the save stays outside.
    SavedGameSnapshot snapshot = EncodedSnapshot(save);
    std::vector<std::uint8_t> bytes = snapshot.Encode();
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * save.textBytes));
}

void BM_Decode(benchmark::State& state) {
  const SaveData save = BuildSave();
  const std::vector<std::uint8_t> bytes = EncodedSnapshot(save).Encode();
  std::size_t records = 0;
  for (auto _ : state) {
    const auto snapshot = SavedGameSnapshot::Decode(bytes);
    // Reset in each pass, so the counter shows the records of one decode and not a running sum. A
    // full round trip gives 1,490.
    records = 0;
    for (const auto& [id, chunk] : snapshot->Chunks) records += chunk->Records().size();
    benchmark::DoNotOptimize(records);
  }
  state.counters["records"] = static_cast<double>(records);
  state.counters["bytes"] = static_cast<double>(bytes.size());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * save.textBytes));
}

// zlib alone: each chunk text of 512 bytes or more as one gzip member at level 9.
std::vector<std::vector<std::uint8_t>> ZlibCompressAll(const SaveData& save) {
  std::vector<std::vector<std::uint8_t>> out;
  for (const std::string& text : save.texts) {
    // A text of exactly the threshold is still compressed. At 512 bytes none is skipped here: the
    // 13-digit times of the 50 lines in "main" alone make 650 characters.
    if (text.size() < CloudSaveChunkCodec::CompressThresholdBytes) continue;
    // Zeroed because deflateInit2 reads the allocator fields, where null selects zlib's own.
    z_stream s{};
    // 15 asks for the largest window, 32 KB, and the added 16 for a gzip header and trailer
    // instead of zlib's.
    deflateInit2(&s, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // deflateBound is asked after the init, since it depends on the stream's settings; with that
    // much room a single Z_FINISH call completes the member.
    std::vector<std::uint8_t> packed(deflateBound(&s, text.size()) + 32);
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    s.avail_in = static_cast<uInt>(text.size());
    s.next_out = packed.data();
    s.avail_out = static_cast<uInt>(packed.size());
    deflate(&s, Z_FINISH);
    // avail_out is the space left over, so the difference is the number of bytes written.
    packed.resize(packed.size() - s.avail_out);
    deflateEnd(&s);
    out.push_back(std::move(packed));
  }
  return out;
}

void BM_ZlibCompress(benchmark::State& state) {
  const SaveData save = BuildSave();
  for (auto _ : state) {
    auto packed = ZlibCompressAll(save);
    benchmark::DoNotOptimize(packed.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * save.textBytes));
}

void BM_ZlibInflate(benchmark::State& state) {
  const SaveData save = BuildSave();
  const auto packed = ZlibCompressAll(save);
  // 262,144 bytes, reused from its start for every member. It must hold the largest single text,
  // because each member is inflated in one call.
  std::vector<std::uint8_t> plain(std::size_t{256} * 1024);
  for (auto _ : state) {
    for (const auto& member : packed) {
      z_stream s{};
      inflateInit2(&s, 15 + 16);
      s.next_in = const_cast<Bytef*>(member.data());
      s.avail_in = static_cast<uInt>(member.size());
      s.next_out = plain.data();
      s.avail_out = static_cast<uInt>(plain.size());
      inflate(&s, Z_FINISH);
      inflateEnd(&s);
      benchmark::DoNotOptimize(plain.data());
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * save.textBytes));
}

// Five repetitions with aggregates only; MedianReporter needs the median among them. Its closing
// lines say "medians of 5" and "ms" as fixed text, so a new count or unit here must be changed
// there too.
BENCHMARK(BM_Encode)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Decode)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ZlibCompress)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The console report, then one line per benchmark: median time and MB/s of chunk text.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  MedianReporter(std::size_t textBytes, std::size_t chunks) : textBytes_(textBytes), chunks_(chunks) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      // Mean and deviation rows arrive here as well and are passed over.
      if (r.run_type != Run::RT_Aggregate || r.aggregate_name != "median") continue;
      const auto bytes = r.counters.find("bytes_per_second");
      // The adjusted time is in the benchmark's own unit, milliseconds as registered. The rate
      // comes from SetBytesProcessed, and a benchmark without it shows 0.0.
      medians_.push_back({r.run_name.function_name, r.GetAdjustedRealTime(),
                          bytes != r.counters.end() ? bytes->second.value / 1e6 : 0.0});
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\ncloud save of %zu bytes of chunk text in %zu chunks (medians of 5):\n", textBytes_,
                chunks_);
    for (const auto& m : medians_)
      std::printf("  %-16s %8.3f ms  %7.1f MB/s\n", m.name.c_str(), m.ms, m.mbps);
  }

 private:
  struct Median {
    std::string name;
    double ms;
    double mbps;
  };
  std::vector<Median> medians_;
  std::size_t textBytes_;
  std::size_t chunks_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const SaveData save = BuildSave();
  MedianReporter reporter(save.textBytes, save.texts.size());
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
