#pragma once

// "Привязка объектов к меткам оператора": the operator marks of one station-way ride with the track objects bound
// to them. Binding an object (through the object list) and removing the bindings of one mark or of all marks are
// shown at once and kept as pending statements; "ОК" runs them in the order made, in one transaction, and ends
// with wxID_OK only when that transaction was committed. "Отмена" drops them and the database stays as it was.

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <wx/dialog.h>

class VIBDatabase;
class wxButton;
class wxListCtrl;
class wxListEvent;

class VAttachmentsDialog : public wxDialog
{
public:
    // The ids of the popup menu's commands.
    enum : int
    {
        ID_BIND = 1,
        ID_DELETE_BINDING = 2,
        ID_DELETE_ALL_BINDINGS = 3,
    };

    // One operator mark of the ride; heights in centimetres, 0 for none.
    struct VMarkItem
    {
        std::wstring id;
        double abscoord = 0;
        std::wstring type;
        // (object display name, way code) of each binding.
        std::vector<std::pair<std::wstring, std::wstring>> objects;
        double height = 0;
        double aprHeight = 0;
    };

    // Reads the marks of the rides registered under the file name (as the caller gives it) and their bindings; a
    // database error is shown and the dialog opens with the marks read before it.
    VAttachmentsDialog(wxWindow* parent, const std::wstring& fileName, const std::wstring& wayCode,
                       boost::shared_ptr<VIBDatabase> database);
    ~VAttachmentsDialog() override;

    wxListCtrl* GetList() const { return list; }
    wxButton* GetOkButton() const { return okButton; }
    const std::vector<VMarkItem>& GetMarks() const { return marks; }
    // The first selected row, which is also the index of its mark; -1 without a selection.
    long GetSelectedMark() const;

private:
    // One statement to run on "ОК", with the texts bound to its markers.
    struct VPendingStatement
    {
        std::string sql;
        std::vector<std::wstring> params;
    };

    void ReadMarks();
    void FillList();
    void OnBind(wxCommandEvent& event);
    void OnItemActivated(wxListEvent& event);
    void OnDeleteBinding(wxCommandEvent& event);
    void OnDeleteAllBindings(wxCommandEvent& event);
    void OnItemRightClick(wxListEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void BindObject();

    std::wstring fileName;
    boost::shared_ptr<VIBDatabase> database;
    std::wstring parkId;
    std::wstring wayCode;
    std::vector<VMarkItem> marks;
    std::vector<std::wstring> excluded;
    std::deque<VPendingStatement> pending;
    wxListCtrl* list = nullptr;
    wxButton* okButton = nullptr;
};
