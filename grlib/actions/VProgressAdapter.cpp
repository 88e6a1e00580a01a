/*
 * Passes progress calls on to a dialog held by reference, which must outlive the adapter. The
 * range and position of a bar are also kept here, because Step has to know the present position
 * before it can send the next one.
 */
#include "grlib/actions/VProgressAdapter.h"

#include "grlib/actions/UiInterfaces.h"

VProgressAdapter::VProgressAdapter(VAUIProgressDialog& dialog, const std::wstring& title) : dialog(dialog), bars(1)
{
    dialog.Open(bars.size(), title);
}

VProgressAdapter::~VProgressAdapter()
{
    dialog.Close();
}

VProgressAdapter::Bar& VProgressAdapter::BarAt(unsigned bar)
{
    if (bar >= bars.size())
        bars.resize(bar + 1);
    return bars[bar];
}

void VProgressAdapter::SetRange(unsigned bar, unsigned maximum)
{
    BarAt(bar).maximum = maximum;
    dialog.SetRange(bar, maximum);
}

void VProgressAdapter::SetPosition(unsigned bar, unsigned value)
{
    BarAt(bar).position = value;
    dialog.SetPosition(bar, value);
}

void VProgressAdapter::Step(unsigned bar)
{
    Bar& state = BarAt(bar);
    // A bar at its known maximum stays there: with a maximum of 3 the steps give 1, 2, 3, 3. A
    // maximum of 0 sets no limit.
    if (state.maximum == 0 || state.position < state.maximum)
        ++state.position;
    dialog.SetPosition(bar, state.position);
}

void VProgressAdapter::SetMessage(unsigned line, const std::wstring& text)
{
    dialog.SetMessage(line, text);
}

void VProgressAdapter::SetTitle(const std::wstring& title)
{
    dialog.SetMessage(0, title);
}

bool VProgressAdapter::IsCancelled()
{
    return dialog.IsCancelled();
}
