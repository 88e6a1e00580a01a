#pragma once

// The two mix-ins of the drawing model: something that reacts to drawing events, and something that can be
// switched active.

class VEvent;

class VEventHandler
{
public:
    virtual ~VEventHandler() = default;
    // True when the drawing must be redrawn.
    virtual bool ProcessEvent(VEvent& event) = 0;
};

class VActiveObject
{
public:
    virtual ~VActiveObject() = default;
    virtual void SetActive(bool value) { active = value; }
    virtual bool IsActive() const { return active; }

protected:
    explicit VActiveObject(bool active) : active(active) {}

private:
    bool active;
};
