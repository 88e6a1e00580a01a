#pragma once

// "Объекты": the object points of one station way of one park, to pick the track object that an operator mark is
// bound to. The objects already bound in the calling dialog are left out; "ОК" or a double click hands the chosen
// object's display name, its heights (centimetres, 0 for none, rounded to two decimals as listed) and the way code
// back to the caller.

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <wx/dialog.h>

class VIBDatabase;
class wxButton;
class wxListCtrl;
class wxListEvent;

class VObjectListDialog : public wxDialog
{
public:
    enum : int
    {
        COLUMN_OBJECT = 0,
        COLUMN_COORD = 1,
        COLUMN_HEIGHT = 2,
        COLUMN_HEIGHT_APR = 3,
    };

    // The display name of an object, composed in a query over the object (alias o) and its type (alias t, a left
    // join): the type's short name, one blank and the object's name; an object without a type shows its name
    // alone, so that it can be listed and bound like any other.
    static constexpr const char* DisplayNameSql = "coalesce(t.stype || ' ', '') || coalesce(o.name, '')";

    // The ride file name is not used by the list. The exclusion keys are "display name, one blank, way code".
    VObjectListDialog(wxWindow* parent, const std::wstring& fileName, boost::shared_ptr<VIBDatabase> database,
                      const std::vector<std::wstring>& excluded, const std::wstring& wayCode,
                      const std::wstring& parkId);

    wxListCtrl* GetList() const { return list; }
    wxButton* GetOkButton() const { return okButton; }

    // The result after wxID_OK.
    const std::wstring& GetObjectName() const { return objectName; }
    float GetHeight() const { return height; }
    float GetAprHeight() const { return aprHeight; }
    const std::wstring& GetWayCode() const { return wayCode; }

private:
    void LoadObjects();
    // Reads the result from the first selected row and ends with wxID_OK; a height text that is not a number is
    // shown and the dialog stays open.
    void TakeSelection();
    void OnItemSelected(wxListEvent& event);
    void OnItemDeselected(wxListEvent& event);
    void OnItemActivated(wxListEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    boost::shared_ptr<VIBDatabase> database;
    std::wstring parkId;
    std::wstring wayCode;
    std::vector<std::wstring> excluded;
    wxListCtrl* list = nullptr;
    wxButton* okButton = nullptr;
    std::wstring objectName;
    float height = 0;
    float aprHeight = 0;
};
