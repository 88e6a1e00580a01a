#pragma once

// The operator confirms or corrects the start point of a ride that the ride control has bound: the distance
// passed, the absolute coordinate and the mark are shown, the kilometre and metre of the start can be edited.
// OK is enabled exactly while both texts parse.

#include <string>

#include "baselib/types/VWayCoord.h"
#include "kesp/ui/VKespDialog.h"

class VScreenBox;
class wxButton;

class VKespStartPointConfirmDialog : public VKespDialog
{
public:
    enum
    {
        IdKm = 401,
        IdM = 402,
    };

    VKespStartPointConfirmDialog(wxWindow* parent, float distancePassed, double absCoord, const VWayCoord& wayCoord,
                                 const std::wstring& markText);

    // Centred, at least 350 pixels wide; wxID_OK means confirmed.
    int ShowModal() override;
    // The point of the last texts that parsed.
    VWayCoord GetStartPoint() const { return startPoint; }

    VScreenBox* GetInfoBox() const { return infoBox; }
    VScreenBox* GetStartBox() const { return startBox; }
    wxButton* GetOkButton() const { return okButton; }

private:
    void OnKmText(wxCommandEvent& event);
    void OnMText(wxCommandEvent& event);
    void UpdateStartPoint();

    VWayCoord startPoint;
    VScreenBox* infoBox = nullptr;
    VScreenBox* startBox = nullptr;
    wxButton* okButton = nullptr;
};

// A base-10 integer with nothing after it (blanks around are allowed); false for anything else.
bool ParseDecimalInt(const std::wstring& text, std::int32_t& value);
// A floating-point number with nothing after it; false for anything else.
bool ParseDecimalFloat(const std::wstring& text, float& value);
