#pragma once

// "Корректировка меток оператора": the object marks of one ride file (bridges, radars, separation points,
// switches, pickets and kilometre posts) listed with a check box each, to switch them on and off, and the list
// exported as an HTML or CSV table. Each row belongs to its own mark (two marks of one frame are two rows). "ОК"
// writes the marks back into the ride file when any changed and ends with wxID_OK only when that succeeded;
// "Отмена" changes nothing. A ride whose a-priori block cannot be read lists its marks without their kilometres,
// and the block's text is shown as the dialog opens.

#include <memory>
#include <string>

#include <wx/dialog.h>
#include <wx/listctrl.h>

class VDataSet;
class wxButton;
class wxImageList;

class VOpMarksDialog : public wxDialog
{
public:
    // The report list whose row icon is the check box: a click on the icon toggles it, any other click selects.
    class VOpMarksListCtrl : public wxListCtrl
    {
    public:
        enum : int
        {
            IMAGE_UNCHECKED = 0,
            IMAGE_CHECKED = 1,
        };

        explicit VOpMarksListCtrl(wxWindow* parent);
        ~VOpMarksListCtrl() override;

        // The toolkit's inner window that draws the rows and gets their clicks (the control itself where it has
        // none).
        wxWindow* GetRowsWindow();
        bool IsChecked(long row) const;
        void SetChecked(long row, bool checked);

    private:
        void OnLeftDown(wxMouseEvent& event);

        std::unique_ptr<wxImageList> images;
    };

    enum : int
    {
        COLUMN_WAY = 0,
        COLUMN_ABS = 1,
        COLUMN_KIND = 2,
    };

    // Opens the ride file for reading; an error of the file layer passes to the caller.
    VOpMarksDialog(wxWindow* parent, const std::wstring& fileName, const std::wstring& exportFolder);
    ~VOpMarksDialog() override;

    // Shows the text of the lost a-priori block over the dialog once it is up, then runs it as wxDialog does.
    int ShowModal() override;

    VOpMarksListCtrl* GetList() const { return list; }
    const std::wstring& GetExportFolder() const { return exportFolder; }
    wxButton* GetOkButton() const { return okButton; }
    wxButton* GetExportButton() const { return exportButton; }

private:
    void OpenRide();
    void FillList();
    // The kilometre and metre of the coordinate by the ride's a-priori data; empty when that data is lost.
    std::wstring WayText(double absCoord) const;
    void OnOk(wxCommandEvent& event);
    void OnExport(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    std::wstring fileName;
    std::wstring exportFolder;
    std::unique_ptr<VDataSet> ride;
    // Why the marks have no kilometres: the text of the a-priori data's failed load; empty when it loaded.
    std::wstring lostAprinfo;
    VOpMarksListCtrl* list = nullptr;
    wxButton* okButton = nullptr;
    wxButton* exportButton = nullptr;
};
