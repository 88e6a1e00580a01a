#pragma once

// The passport objects and the operator marks passed so far in a ride, each a list of text, kilometre and metre.

#include <string>

#include <wx/panel.h>

#include "kesp/ui/VKespListCtrl.h"

struct VWayCoord;

// One list of the panel: a text column and the kilometre and metre of the position.
class VKespAprList : public VKespListCtrl
{
public:
    VKespAprList(wxWindow* parent, const char* textCaption);
};

class VKespAprInfoPanel : public wxPanel
{
public:
    // Variant 0 gives the object list three fifths of the width, variant 1 half of it.
    VKespAprInfoPanel(wxWindow* parent, int variant);

    void AddAprObject(const std::wstring& text, const VWayCoord& position);
    void AddOpMark(const std::wstring& text, const VWayCoord& position);
    void AddSeparators();
    void Clear();

    VKespAprList* GetObjectList() const { return objects; }
    VKespAprList* GetMarkList() const { return marks; }

private:
    VKespAprList* objects = nullptr;
    VKespAprList* marks = nullptr;
};
