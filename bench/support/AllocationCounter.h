#pragma once

// Heap allocations of a benchmark program, counted at the allocator: malloc, calloc,
// realloc and the aligned allocations are defined in AllocationCounter.cpp (linked into
// the programs that call tarn_count_allocations in their bench/<topic>.cmake), so
// operator new and the C libraries' allocations are all seen. A measured window counts what its frames
// allocate; with TARN_TRACE_ALLOCATIONS=<n> set and armed, the first n allocations inside measured windows
// print their call stacks to standard error (addresses for addr2line), to find who allocates.

namespace tarn::bench {

// Every allocation of the program so far.
long long AllocationCount();

// Reads TARN_TRACE_ALLOCATIONS: that many allocations inside measured windows are
// traced from now on (none when it is not set).
void ArmAllocationTrace();

// Counts the allocations between its construction and Stop.
class MeasuredAllocations {
 public:
  MeasuredAllocations();
  MeasuredAllocations(const MeasuredAllocations&) = delete;
  MeasuredAllocations& operator=(const MeasuredAllocations&) = delete;
  ~MeasuredAllocations();
  // Ends the window (once) and returns what was allocated inside it.
  long long Stop();

 private:
  long long before_;
  long long counted_ = -1;
};

}  // namespace tarn::bench
