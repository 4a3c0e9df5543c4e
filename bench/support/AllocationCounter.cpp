#include "AllocationCounter.h"

#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <new>

// The counter lives outside any application: operator new has none to ask.
namespace {
std::atomic<long long> gAllocations{0};
std::atomic<bool> gMeasuring{false};
std::atomic<int> gTraceLeft{0};

void TraceAllocation() {
  if (!gMeasuring.load(std::memory_order_relaxed) || gTraceLeft.fetch_sub(1) <= 0) return;
  void* frames[24];
  const int n = backtrace(frames, 24);
  const char header[] = "---- allocation in a measured frame\n";
  (void)!write(2, header, sizeof header - 1);
  backtrace_symbols_fd(frames, n, 2);
}
}  // namespace

void* operator new(std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  TraceAllocation();
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace tarn::bench {

long long AllocationCount() { return gAllocations.load(std::memory_order_relaxed); }

void ArmAllocationTrace() {
  const char* trace = std::getenv("TARN_TRACE_ALLOCATIONS");
  gTraceLeft.store(trace != nullptr ? std::atoi(trace) : 0);
}

MeasuredAllocations::MeasuredAllocations() : before_(AllocationCount()) { gMeasuring.store(true); }

MeasuredAllocations::~MeasuredAllocations() { Stop(); }

long long MeasuredAllocations::Stop() {
  if (counted_ < 0) {
    gMeasuring.store(false);
    counted_ = AllocationCount() - before_;
  }
  return counted_;
}

}  // namespace tarn::bench
