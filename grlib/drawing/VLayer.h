#pragma once

// A named layer of a drawing: its elements, drawn in draw order, and their share of the events.

#include <cairo.h>
#include <deque>
#include <memory>
#include <string>

#include "grlib/drawing/VElement.h"

class VLayer : public VEventHandler, public VActiveObject
{
public:
    explicit VLayer(std::wstring name) : VActiveObject(true), name(std::move(name)) {}

    // Inactive: false. Otherwise every element gets the event and the answers are ORed.
    bool ProcessEvent(VEvent& event) override;

    // An empty element fails with the null-pointer error.
    void AddElement(std::shared_ptr<VElement> element);
    void SetVisible(bool value) { visible = value; }
    bool IsVisible() const { return visible; }
    const std::wstring& GetName() const { return name; }
    std::size_t GetElementCount() const { return elements.size(); }
    // In the order of adding; out of range: std::out_of_range.
    const std::shared_ptr<VElement>& GetElement(std::size_t index) const { return elements.at(index); }
    // Sorts the elements by draw order (stable, kept) and draws them from the last to the first.
    void Draw(cairo_t* context);

private:
    std::deque<std::shared_ptr<VElement>> elements;
    bool visible = true;
    std::wstring name;
};
