#pragma once

// The claim of the base name of a run's files in a folder, down to the second of the run's start (ClaimFreeName over
// the run's names).

#include "baselib/folders/NameClaim.h"

#include <cstdint>
#include <string>

class VAprinfo;

// The stem of a run's files (MakeRedecodeFileName of the a-priori data) claimed in the folder, down to the second:
// the first second from startTime on whose "<stem><suffix>" nobody has created there (ClaimFreeName, held as it
// says); forWriter as it says too.
VBaseNameClaim ClaimFreeBaseName(const VAprinfo& aprinfo, const std::wstring& folder, std::int64_t startTime,
                                 const std::wstring& suffix, bool held = false, bool forWriter = false);
