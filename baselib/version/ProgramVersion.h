#pragma once

// The version of the build, the same for every program of one build: written into the log at start, into
// every data block, into the ride information and into the result rows.

#include <string>

// "3.76.28978": version, ".", revision and suffix.
std::wstring GetProgramVersion();
std::string GetProgramVersionNarrow();
// "3.76[2026-02-02]": version and build date.
std::wstring GetProgramVersionAndDate();
std::wstring GetProgramBranch();
