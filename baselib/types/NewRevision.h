#pragma once

// Revision numbers for caches keyed on what they were read from: each call gives a number that no earlier call in
// the process has given, from any thread; 0 is never given.

#include <cstdint>

std::uint64_t NewRevision();
