#pragma once

// A progress display of the tests that shows nothing and is never cancelled; a test that watches one call
// overrides just that one.

#include "baselib/progress/VProgressInterface.h"

class VQuietProgress : public VProgressInterface
{
public:
    void SetRange(unsigned, unsigned) override {}
    void SetPosition(unsigned, unsigned) override {}
    void Step(unsigned) override {}
    void SetMessage(unsigned, const std::wstring&) override {}
    void SetTitle(const std::wstring&) override {}
    bool IsCancelled() override { return false; }
    void Update() override {}
};
