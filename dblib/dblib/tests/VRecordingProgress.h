#pragma once

// A progress display of the service tests: counts the bar positions set and the windows closed.

#include "baselib/progress/VProgressInterface.h"

class VRecordingProgress : public VProgressInterface
{
public:
    explicit VRecordingProgress(int& positions, int& closed) : positions(positions), closed(closed) {}
    ~VRecordingProgress() override { ++closed; }
    void SetRange(unsigned, unsigned) override {}
    void SetPosition(unsigned, unsigned) override { ++positions; }
    void Step(unsigned) override {}
    void SetMessage(unsigned, const std::wstring&) override {}
    void SetTitle(const std::wstring&) override {}
    bool IsCancelled() override { return false; }
    void Update() override {}

private:
    int& positions;
    int& closed;
};
