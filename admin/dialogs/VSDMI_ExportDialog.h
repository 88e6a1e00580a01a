#pragma once

// "Экспорт в ЕКАСУИ СДМИ": the parts of an SDMI export (none checked at opening) and whether the packet is
// encrypted (on at opening), then the confirmation of the car and data-source settings each ride is exported
// with. Only "Экспорт" followed by "Подтвердить" ends with wxID_OK; the check that a part is chosen is the
// caller's.

#include <string>
#include <vector>

#include <wx/dialog.h>

class wxCheckBox;
class wxCheckListBox;
class wxGrid;

class VSDMI_ExportDialog : public wxDialog
{
public:
    // The settings of every ride in a read-only table: the car from the ride's header add-on where it names it,
    // else from the detection options, and the data sources of the options. A car ЕКАСУИ code that is not made
    // of Latin letters and digits only is shown on red.
    class VSettingsConfirmationDialog : public wxDialog
    {
    public:
        enum : int
        {
            COLUMN_FILE = 0,
            COLUMN_VENDOR = 1,
            COLUMN_CAR = 2,
            COLUMN_EKASUI = 3,
            COLUMN_WIDTH_SOURCE = 4,
            COLUMN_ZAZOR_SOURCE = 5,
            COLUMN_TEMPERATURE_SOURCE = 6,
        };

        // The files must outlive the dialog.
        VSettingsConfirmationDialog(wxWindow* parent, const std::vector<std::wstring>* files);

        wxGrid* GetGrid() const { return grid; }

    private:
        void OnConfirm(wxCommandEvent& event);

        const std::vector<std::wstring>* files;
        wxGrid* grid = nullptr;
    };

    // The files must outlive the dialog.
    VSDMI_ExportDialog(wxWindow* parent, const std::vector<std::wstring>* files);

    bool IsGrkChecked() const;
    bool IsProfileChecked() const;
    bool IsKapsChecked() const;
    bool IsCurvesChecked() const;
    bool IsGrkFpoChecked() const;
    bool IsCurvesFpoChecked() const;
    bool IsBallastScanChecked() const;
    bool IsRideComfortChecked() const;
    bool IsEncryptionChecked() const;
    bool IsNothingChecked() const;

    wxCheckListBox* GetParts() const { return parts; }
    wxCheckBox* GetEncryptionBox() const { return encryption; }

private:
    void OnExport(wxCommandEvent& event);
    void OnSelectAll(wxCommandEvent& event);

    const std::vector<std::wstring>* files;
    wxCheckListBox* parts = nullptr;
    wxCheckBox* encryption = nullptr;
};
