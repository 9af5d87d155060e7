#pragma once
// The bounds on what the program takes in, in one place: beyond them it refuses, or cuts the
// list short, with a message saying so, instead of running out of memory or time.

#include <cstddef>
#include <cstdint>

// Configuration and language files, and the files the tools read. The largest real main file
// is about 20 MB; a file ten times that is generated or damaged, and reading it whole (twice
// when a main file is its own reference) would still fit in memory.
inline constexpr std::uint64_t kMaxConfigFileBytes = 256ull << 20;

// The settings file holds a few dozen keys and the remembered paths; every setting read scans
// it, so a file this large is damaged, not grown.
inline constexpr std::uint64_t kMaxSettingsFileBytes = 16ull << 20;

// One line of a configuration file. Captions are a few hundred bytes at most; findings quote
// names and captions, so a line this long would be copied into every finding about it.
inline constexpr std::size_t kMaxConfigLineBytes = 1u << 20;

// The rows one check or command lists. Far more than anyone reads; beyond it the rows only
// cost memory (a conflict check can find pairs by the million), so one last row counts the rest.
inline constexpr std::size_t kMaxFindingRows = 100000;
// The text of those rows, per check: the bound's rows at the hundred-odd bytes a finding takes
// fit many times over; findings that quote very long names reach it sooner.
inline constexpr std::size_t kMaxFindingBytes = 64u << 20;
