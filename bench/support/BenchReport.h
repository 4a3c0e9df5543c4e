#pragma once

// What the car benchmarks share: their registration (one run per car count) and their
// console report plus the medians of every run, keyed by benchmark name and car count,
// for the per-car table each one prints at the end.

#include <benchmark/benchmark.h>

#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tarn::bench {

class CarsMedianReporter : public benchmark::ConsoleReporter {
 public:
  // `counters`: further per-run counters to keep beside the time (e.g. "allocs/frame").
  // `aggregatesOnly`: the console shows only the aggregates of repeated runs, while every
  // repetition's counters are kept (Runs), for benchmarks registered without
  // ReportAggregatesOnly so the reporter sees each repetition.
  explicit CarsMedianReporter(std::vector<std::string> counters = {}, bool aggregatesOnly = false)
      : counterNames_(std::move(counters)), aggregatesOnly_(aggregatesOnly) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    std::vector<Run> shown;
    for (const Run& r : runs) {
      const bool repetition = r.run_type == Run::RT_Iteration && r.repetitions > 1;
      if (!aggregatesOnly_ || !repetition) shown.push_back(r);
      const auto cars = r.counters.find("cars");
      if (!repetition || cars == r.counters.end() || cars->second.value <= 0) continue;
      const int n = static_cast<int>(cars->second.value);
      for (const std::string& name : counterNames_)
        if (const auto it = r.counters.find(name); it != r.counters.end())
          runs_[name][r.run_name.function_name][n].push_back(it->second.value);
    }
    if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Aggregate || r.aggregate_name != "median") continue;
      const auto cars = r.counters.find("cars");
      if (cars == r.counters.end() || cars->second.value <= 0) continue;
      const int n = static_cast<int>(cars->second.value);
      medians_[r.run_name.function_name][n] = r.GetAdjustedRealTime() * ToMicroseconds(r.time_unit);
      for (const std::string& name : counterNames_)
        if (const auto it = r.counters.find(name); it != r.counters.end())
          counters_[name][r.run_name.function_name][n] = it->second.value;
    }
  }

 protected:
  using ByCars = std::map<int, double>;
  // Median microseconds per frame of one benchmark, by car count.
  const ByCars& Medians(const std::string& benchmark) { return medians_[benchmark]; }
  const ByCars& Counter(const std::string& counter, const std::string& benchmark) {
    return counters_[counter][benchmark];
  }
  // Every repetition's value of a counter, in the order run.
  const std::vector<double>& Runs(const std::string& counter, const std::string& benchmark, int cars) {
    return runs_[counter][benchmark][cars];
  }

 private:
  static double ToMicroseconds(benchmark::TimeUnit unit) {
    switch (unit) {
      case benchmark::kNanosecond:
        return 1e-3;
      case benchmark::kMicrosecond:
        return 1.0;
      case benchmark::kMillisecond:
        return 1e3;
      case benchmark::kSecond:
        return 1e6;
    }
    return 1.0;
  }
  std::vector<std::string> counterNames_;
  bool aggregatesOnly_ = false;
  std::map<std::string, ByCars> medians_;
  std::map<std::string, std::map<std::string, ByCars>> counters_;
  std::map<std::string, std::map<std::string, std::map<int, std::vector<double>>>> runs_;
};

// Registers `fn` (a function or callable taking the state) once per car count, with the
// count as its argument, three repetitions, reported in microseconds; the caller adds
// what differs (manual time, iterations, aggregates only).
template <class Fn>
benchmark::internal::Benchmark* RegisterCarCounts(const char* name, Fn&& fn,
                                                  std::initializer_list<int> cars) {
  benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(name, std::forward<Fn>(fn));
  for (const int n : cars) b->Arg(n);
  return b->Repetitions(3)->Unit(benchmark::kMicrosecond);
}

// Runs the registered benchmarks with `reporter`; the body of each bench's main.
inline int RunBenchmarks(int argc, char** argv, benchmark::BenchmarkReporter& reporter) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace tarn::bench
