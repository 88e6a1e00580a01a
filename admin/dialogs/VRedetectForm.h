#pragma once

// The options of a re-decoding of rides ("Оценка ГРК"): where each ride's passport comes from, which instruction the
// evaluation follows, and whether the ride is evaluated as driven the other way. OK sets the instruction for every
// following evaluation of the process.

#include <wx/dialog.h>

class VOptionVar;
class wxCheckBox;
class wxRadioBox;

class VRedetectForm : public wxDialog
{
public:
    // The passport sources, as the re-decoding command takes them.
    enum VSource
    {
        DatabaseOnRideDate = 0,
        DatabaseToday = 1,
        RideFile = 2,
    };

    // The detect options must be initialised.
    explicit VRedetectForm(wxWindow* parent);

    int ShowModal() override;
    int GetSource() const { return source; }
    bool GetReverse() const { return reverse; }

    wxRadioBox* GetSourceBox() const { return sourceBox; }
    wxRadioBox* GetInstructionBox() const { return instructionBox; }
    wxCheckBox* GetReverseBox() const { return reverseBox; }

private:
    VOptionVar& instruction;
    wxRadioBox* sourceBox = nullptr;
    wxRadioBox* instructionBox = nullptr;
    wxCheckBox* reverseBox = nullptr;
    int source = DatabaseOnRideDate;
    bool reverse = false;
};
