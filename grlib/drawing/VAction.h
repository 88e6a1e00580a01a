#pragma once

// A command on a drawing, bound to hot keys. Concrete actions override Execute and the state queries.

#include <string>

#include "grlib/drawing/VEvent.h"
#include "grlib/drawing/VEventHandler.h"

class VAction : public VEventHandler
{
public:
    // Disabled: false and nothing runs. Enabled: a key event whose combination is a hot key runs the action;
    // the answer is true either way.
    bool ProcessEvent(VEvent& event) override;
    virtual void Execute() = 0;
    virtual std::wstring GetName() const { return name; }
    virtual void SetName(const std::wstring& value) { name = value; }
    // Ignored when a hot key of the same key code is there, whatever its modifiers.
    virtual void AddKey(const VKeyCombination& combination) { keys.insert(combination); }
    virtual bool IsEnabled() const { return true; }
    virtual bool NeedsConfirmation() const { return false; }
    virtual std::wstring GetConfirmationText() const { return {}; }
    virtual void SetTarget(void* value) { target = value; }
    // Tool actions keep their XPM image here.
    virtual void* GetTarget() const { return target; }

    const VKeySet& GetKeys() const { return keys; }

private:
    std::wstring name;
    VKeySet keys;
    void* target = nullptr;
};
