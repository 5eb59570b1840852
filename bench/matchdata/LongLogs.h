#pragma once
#include <cstddef>
#include <string>
#include <vector>

class CLog3DManager;

// The long real matches the build unpacks from bench/data ($TAVRINOX_LONG_LOGS names another
// folder), and what the load benchmarks measure with them.
inline const char* const kLongLogs[] = {"m1_v1.rcg", "m3_v3.rcg"};
std::string LongLogPath(const std::string& name);

// Reads the whole file into a new buffer with plain system calls; the bytes read.
std::size_t PlainRead(const std::string& path);
// What the document does on opening a log: reset the store, load it, then play every cycle.
void OpenAndPlay(CLog3DManager& store, const std::string& path);

// Bytes the live heap blocks hold (counted by HeapCounter.cpp, which each program that
// measures links), and bytes of the pages the process has resident.
std::size_t HeapBytes();
std::size_t ResidentBytes();
// The heap's bytes and those of the page blocks taken from the system (records, cycles).
std::size_t HeldBytes();

struct LoadFootprint {
    double cycles = 0;
    double held = 0;  // bytes
    double text = 0;  // bytes of message text the log player keeps
    double PerCycle(double bytes) const { return cycles > 0 ? bytes / cycles : 0; }
};
// heldBytes: what HeldBytes() grew by.
LoadFootprint Footprint(const CLog3DManager& store, std::size_t heldBytes);

// What HeldBytes() grows by when the store is made, and when it opens a "ULG" log of version
// 2 and one of version 3 that hold no record: the fixed costs.
struct FixedCosts {
    std::size_t store = 0, emptyV1Log = 0, emptyV3Log = 0;
};
FixedCosts MeasureFixedCosts();

double Median(std::vector<double> values);
