#pragma once

// A command on a drawing, bound to hot keys, offered in the context menu and on the toolbar. Concrete actions
// override Execute and the state queries; they reach the user only through the drawing's user-interface callbacks.

#include <string>

#include "grlib/drawing/VEvent.h"
#include "grlib/drawing/VEventHandler.h"

class VAction : public VEventHandler
{
public:
    // Disabled: false and nothing runs. Enabled: a key event whose combination is a hot key runs the action and,
    // unless the action follows every key press, is marked handled, so that one key press runs one command; the
    // answer is true either way.
    bool ProcessEvent(VEvent& event) override;
    virtual void Execute() = 0;
    virtual std::wstring GetName() const { return name; }
    virtual void SetName(const std::wstring& value) { name = value; }
    // Ignored when a hot key of the same key code is there, whatever its modifiers.
    virtual void AddKey(const VKeyCombination& combination) { keys.insert(combination); }
    virtual bool IsEnabled() const { return true; }
    virtual bool NeedsConfirmation() const { return false; }
    virtual std::wstring GetConfirmationText() const { return {}; }
    // The 22 x 22 XPM picture of the toolbar: static data, not owned.
    virtual void SetIcon(const char* const* value) { icon = value; }
    virtual const char* const* GetIcon() const { return icon; }

    const VKeySet& GetKeys() const { return keys; }

protected:
    // A switch that follows a key (the Shift hold of a selection) leaves the key press to the handlers after it.
    virtual bool FollowsEveryKeyPress() const { return false; }

private:
    std::wstring name;
    VKeySet keys;
    const char* const* icon = nullptr;
};
