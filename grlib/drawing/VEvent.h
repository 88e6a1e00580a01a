#pragma once

// The drawing events that the screen canvas makes of mouse and key input, and the hot-key combination.

#include <cstdint>
#include <set>
#include <string>

// Event kinds; only the screen canvas creates events.
enum : std::uint32_t
{
    EVENT_MOUSE_LEFT_DOWN = 1,
    EVENT_MOUSE_LEFT_UP = 2,
    EVENT_MOUSE_RIGHT_DOWN = 5,
    EVENT_MOUSE_RIGHT_UP = 6,
    EVENT_MOUSE_MOTION = 7,
    EVENT_KEY_DOWN = 9,
    EVENT_KEY_UP = 10,
};

class VEvent
{
public:
    virtual ~VEvent() = default;
    virtual std::uint32_t GetKind() const { return kind; }
    virtual bool IsHandled() const { return handled; }
    virtual void SetHandled(bool value) { handled = value; }

protected:
    explicit VEvent(std::uint32_t kind) : kind(kind) {}

private:
    std::uint32_t kind;
    bool handled = false;
};

// A key code of the window toolkit (the character code for printable keys) with its modifiers.
struct VKeyCombination
{
    std::int32_t key = 0;
    bool alt = false;
    bool ctrl = false;
    bool shift = false;

    bool HasAlt() const { return alt; }
    bool HasCtrl() const { return ctrl; }
    bool HasShift() const { return shift; }
};

// Hot keys of an action are kept unique by key code alone.
struct VKeyCodeLess
{
    bool operator()(const VKeyCombination& a, const VKeyCombination& b) const { return a.key < b.key; }
};
using VKeySet = std::set<VKeyCombination, VKeyCodeLess>;

class VKeyEvent : public VEvent
{
public:
    VKeyEvent(std::uint32_t kind, VKeyCombination combination) : VEvent(kind), combination(combination) {}
    const VKeyCombination& GetCombination() const { return combination; }

private:
    VKeyCombination combination;
};

class VMouseEvent : public VEvent
{
public:
    VMouseEvent(std::uint32_t kind, double x, double y) : VEvent(kind), x(x), y(y) {}
    double GetX() const { return x; }
    double GetY() const { return y; }

private:
    double x;
    double y;
};

// "ctrl+S", "Shift+a", "312": one optional modifier, then the key (one character or a decimal code).
VKeyCombination ParseKeyCombination(const std::wstring& text);
// "ALT+", "CTRL+", "SHIFT+" as set, then the character of the key code's low 8 bits.
std::wstring KeyCombinationToText(const VKeyCombination& combination);
// The member of the set equal to the combination in key code and all three modifiers, or nullptr.
const VKeyCombination* FindKeyCombination(const VKeySet& keys, const VKeyCombination& combination);
