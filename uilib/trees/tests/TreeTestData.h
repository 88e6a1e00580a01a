#pragma once

// The rows of the database tree tests, added once to the suite's database: three roads with their distances,
// (one without sections), directions of the types -1, 0, 2 and 3 (one with a quote in its code), their ways, distance
// periods and sections, one ride, and 25 stations of one road, the first with two parks.

#include "baselib/progress/VProgressInterface.h"

#include <string>
#include <vector>

// Throws std::runtime_error when the rows cannot be added.
void EnsureTreeTestData();

// A progress display that keeps what it was told.
class VRecordingProgress : public VProgressInterface
{
public:
    void SetRange(unsigned bar, unsigned maximum) override;
    void SetPosition(unsigned bar, unsigned value) override;
    void Step(unsigned) override {}
    void SetMessage(unsigned line, const std::wstring& text) override;
    void SetTitle(const std::wstring&) override {}
    bool IsCancelled() override { return false; }
    void Update() override { ++updates; }

    std::vector<std::wstring> messages;
    std::vector<unsigned> positions;
    std::vector<unsigned> ranges;
    int updates = 0;
};
