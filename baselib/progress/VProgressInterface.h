#pragma once

// The progress display of long operations, as the libraries see it. The user-interface library implements
// it with a window of two message lines and two bars (indices 0 and 1); an index it does not have is
// ignored. Operations receive it as a pointer that may be null (see ProgressHelpers.h).

#include <functional>
#include <memory>
#include <string>

class VProgressInterface
{
public:
    virtual ~VProgressInterface() = default;

    // Range 0..maximum; a maximum of 0 makes the bar run without a known end.
    virtual void SetRange(unsigned bar, unsigned maximum) = 0;
    virtual void SetPosition(unsigned bar, unsigned value) = 0;
    // One step on, never beyond the range.
    virtual void Step(unsigned bar) = 0;
    virtual void SetMessage(unsigned line, const std::wstring& text) = 0;
    virtual void SetTitle(const std::wstring& title) = 0;
    // True once the user has asked to cancel; the operation stops at its next test.
    virtual bool IsCancelled() = 0;
    // Repaints at once and processes pending window events, so the display stays responsive.
    virtual void Update() = 0;
};

// Whether the cancel button of a progress window can be pressed.
enum class VProgressCancel
{
    Enabled,
    Disabled,
};

// Opens a progress window (number of bars, title, cancel button) and hands it over; null when no window can be
// shown. The user-interface library supplies it, so the libraries below it never need windows.
using VProgressFactory =
    std::function<std::unique_ptr<VProgressInterface>(int bars, const wchar_t* title, VProgressCancel cancel)>;
