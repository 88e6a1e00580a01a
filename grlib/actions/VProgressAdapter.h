#pragma once

// The progress display of the data-set operations shown through the user-interface progress callback: the
// dialog opens with one bar when the adapter is made and closes when it goes, so a long operation that throws
// never leaves it open.

#include <cstddef>
#include <string>
#include <vector>

#include "baselib/progress/VProgressInterface.h"

class VAUIProgressDialog;

class VProgressAdapter : public VProgressInterface
{
public:
    VProgressAdapter(VAUIProgressDialog& dialog, const std::wstring& title);
    ~VProgressAdapter() override;
    VProgressAdapter(const VProgressAdapter&) = delete;
    VProgressAdapter& operator=(const VProgressAdapter&) = delete;

    void SetRange(unsigned bar, unsigned maximum) override;
    void SetPosition(unsigned bar, unsigned value) override;
    void Step(unsigned bar) override;
    void SetMessage(unsigned line, const std::wstring& text) override;
    // The dialog keeps the title it was opened with; a new title is shown as the first message line.
    void SetTitle(const std::wstring& title) override;
    bool IsCancelled() override;
    // The dialog repaints itself on every change.
    void Update() override {}

private:
    struct Bar
    {
        unsigned maximum = 0;
        unsigned position = 0;
    };
    Bar& BarAt(unsigned bar);

    VAUIProgressDialog& dialog;
    std::vector<Bar> bars;
};
