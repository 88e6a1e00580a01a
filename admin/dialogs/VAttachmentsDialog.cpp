#include "admin/dialogs/VAttachmentsDialog.h"

#include <boost/format.hpp>

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/sizer.h>

#include "admin/dialogs/VObjectListDialog.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBTransaction.h"
#include "dblib/dblib/VIBTransactionGuard.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/LabelledButton.h"

namespace
{
enum : int
{
    COLUMN_TYPE = 0,
    COLUMN_ABS = 1,
    COLUMN_OBJECTS = 2,
    COLUMN_WAYS = 3,
    COLUMN_HEIGHT = 4,
    COLUMN_HEIGHT_APR = 5,
};

const char* const MarksQuery = "select w.stw_park_id, m.id, ot.stype, m.abscoord from stw_opmark m "
                               "join enu_opmark_type ot on ot.id = m.enu_opmark_type_id "
                               "join stw_trail r on r.id = m.stw_trail_id "
                               "join stw_way w on w.id = r.stw_way_id "
                               "where r.filename = ? order by m.abscoord";

const std::string PointTables = "stw_point_to_object p join stw_object o on o.id = p.stw_object_id "
                                "left join enu_object_type t on t.id = o.enu_object_type_id "
                                "join stw_way w on w.id = p.stw_way_id";

std::wstring FixedText(double value)
{
    return boost::str(boost::wformat(L"%.2f") % value);
}

std::wstring HeightText(double value)
{
    return value == 0 ? std::wstring(L"-") : FixedText(value);
}

// The texts of one member of the bindings joined with ";", "-" when there are none.
template <typename Member> std::wstring Joined(const VAttachmentsDialog::VMarkItem& mark, Member member)
{
    if (mark.objects.empty())
        return L"-";
    std::wstring text;
    for (const auto& object : mark.objects)
        text += (text.empty() ? L"" : L";") + object.*member;
    return text;
}

std::vector<VIBField> TextParams(const std::vector<std::wstring>& texts)
{
    std::vector<VIBField> params;
    for (const std::wstring& text : texts)
        params.push_back(MakeTextParam(text));
    return params;
}
} // namespace

VAttachmentsDialog::VAttachmentsDialog(wxWindow* parent, const std::wstring& fileName, const std::wstring& wayCode,
                                       boost::shared_ptr<VIBDatabase> database)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("Привязка объектов к меткам оператора"), wxDefaultPosition,
               wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      fileName(fileName), database(std::move(database)), wayCode(wayCode)
{
    list = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_SINGLE_SEL);
    list->AppendColumn(wxString::FromUTF8("Тип метки"), wxLIST_FORMAT_LEFT, 150);
    list->AppendColumn(wxString::FromUTF8("Изм. коорд. (м)"), wxLIST_FORMAT_LEFT, 150);
    list->AppendColumn(wxString::FromUTF8("Объект"), wxLIST_FORMAT_LEFT, 250);
    list->AppendColumn(wxString::FromUTF8("Путь"), wxLIST_FORMAT_LEFT, 100);
    list->AppendColumn(wxString::FromUTF8("Высота (см)"), wxLIST_FORMAT_LEFT, 150);
    list->AppendColumn(wxString::FromUTF8("Высота апр. (см)"), wxLIST_FORMAT_LEFT, 150);
    okButton = NewLabelledButton(this, wxID_OK, wxString::FromUTF8("ОК"));
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(okButton, 0, wxALL, 5);
    buttons->Add(NewLabelledButton(this, wxID_CANCEL, wxString::FromUTF8("Отмена")), 0, wxALL, 5);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(list, 1, wxALL | wxEXPAND, 5);
    sizer->Add(buttons, 0, wxALIGN_RIGHT);
    SetSizerAndFit(sizer);
    SetMinSize(wxSize(650, 450));
    wxSize size = GetSize();
    size.IncTo(wxSize(650, 450));
    SetSize(size);
    Centre(wxBOTH);

    Bind(wxEVT_MENU, &VAttachmentsDialog::OnBind, this, ID_BIND);
    Bind(wxEVT_MENU, &VAttachmentsDialog::OnDeleteBinding, this, ID_DELETE_BINDING);
    Bind(wxEVT_MENU, &VAttachmentsDialog::OnDeleteAllBindings, this, ID_DELETE_ALL_BINDINGS);
    Bind(wxEVT_BUTTON, &VAttachmentsDialog::OnOK, this, wxID_OK);
    Bind(wxEVT_BUTTON, &VAttachmentsDialog::OnCancel, this, wxID_CANCEL);
    list->Bind(wxEVT_LIST_ITEM_RIGHT_CLICK, &VAttachmentsDialog::OnItemRightClick, this);
    list->Bind(wxEVT_LIST_ITEM_ACTIVATED, &VAttachmentsDialog::OnItemActivated, this);

    ReadMarks();
    FillList();
}

VAttachmentsDialog::~VAttachmentsDialog() = default;

long VAttachmentsDialog::GetSelectedMark() const
{
    return list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
}

void VAttachmentsDialog::ReadMarks()
{
    if (!database)
        return;
    const std::string bindings = "select " + std::string(VObjectListDialog::DisplayNameSql) +
                                 ", w.code, p.height, p.height_apr from stw_opmark_to_point b join " + PointTables +
                                 " on p.id = b.stw_point_to_object_id where b.stw_opmark_id = ?";
    // An error is shown and the reading rolled back; the marks read before it stay.
    ShowingErrors(this,
                  [&]
                  {
                      VIBTransaction transaction;
                      database->StartReadOnlyTransaction(transaction);
                      const VIBTransactionGuard exit(*database, transaction);
                      VIBDataHandlerParameter rows;
                      database->QueryWithParams(transaction, MarksQuery, {MakeTextParam(fileName)}, rows);
                      if (rows.GetRowCount() > 0)
                          parkId = ReadText(rows, 0, 0);
                      for (std::size_t i = 0; i < rows.GetRowCount(); ++i)
                      {
                          VMarkItem mark;
                          mark.id = ReadText(rows, i, 1);
                          mark.type = ReadText(rows, i, 2);
                          mark.abscoord = ReadDouble(rows, i, 3);
                          marks.push_back(mark);
                      }
                      for (VMarkItem& mark : marks)
                      {
                          VIBDataHandlerParameter objects;
                          database->QueryWithParams(transaction, bindings.c_str(), {MakeTextParam(mark.id)}, objects);
                          for (std::size_t i = 0; i < objects.GetRowCount(); ++i)
                          {
                              mark.objects.emplace_back(ReadText(objects, i, 0), ReadText(objects, i, 1));
                              if (const double height = ReadDouble(objects, i, 2); height != 0)
                                  mark.height = height;
                              if (const double height = ReadDouble(objects, i, 3); height != 0)
                                  mark.aprHeight = height;
                          }
                      }
                  });
}

void VAttachmentsDialog::FillList()
{
    list->DeleteAllItems();
    excluded.clear();
    for (const VMarkItem& mark : marks)
    {
        const long row = list->InsertItem(list->GetItemCount(), wxString(mark.type));
        list->SetItem(row, COLUMN_ABS, wxString(FixedText(mark.abscoord)));
        list->SetItem(row, COLUMN_OBJECTS, wxString(Joined(mark, &std::pair<std::wstring, std::wstring>::first)));
        list->SetItem(row, COLUMN_WAYS, wxString(Joined(mark, &std::pair<std::wstring, std::wstring>::second)));
        list->SetItem(row, COLUMN_HEIGHT, wxString(HeightText(mark.height)));
        list->SetItem(row, COLUMN_HEIGHT_APR, wxString(HeightText(mark.aprHeight)));
        for (const auto& [name, way] : mark.objects)
            excluded.push_back(name + L" " + way);
    }
}

void VAttachmentsDialog::OnBind(wxCommandEvent&)
{
    BindObject();
}

void VAttachmentsDialog::OnItemActivated(wxListEvent&)
{
    BindObject();
}

void VAttachmentsDialog::BindObject()
{
    const long selected = GetSelectedMark();
    if (selected < 0)
        return;
    VObjectListDialog objects(this, fileName, database, excluded, wayCode, parkId);
    if (objects.ShowModal() != wxID_OK)
        return;
    VMarkItem& mark = marks[static_cast<std::size_t>(selected)];
    mark.objects.emplace_back(objects.GetObjectName(), objects.GetWayCode());
    if (objects.GetHeight() != 0)
        mark.height = objects.GetHeight();
    if (objects.GetAprHeight() != 0)
        mark.aprHeight = objects.GetAprHeight();
    wayCode = objects.GetWayCode();
    pending.push_back({"insert into stw_opmark_to_point (stw_point_to_object_id, stw_opmark_id) values ((select p.id "
                       "from " +
                           PointTables + " where w.stw_park_id = ? and " + VObjectListDialog::DisplayNameSql +
                           " = ? and w.code = ?), ?)",
                       {parkId, objects.GetObjectName(), wayCode, mark.id}});
    FillList();
    list->SetItemState(selected, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

void VAttachmentsDialog::OnDeleteBinding(wxCommandEvent&)
{
    const long selected = GetSelectedMark();
    if (selected < 0)
        return;
    VMarkItem& mark = marks[static_cast<std::size_t>(selected)];
    pending.push_back({"delete from stw_opmark_to_point where stw_opmark_id = ?", {mark.id}});
    mark.objects.clear();
    mark.height = 0;
    mark.aprHeight = 0;
    FillList();
    list->SetItemState(selected, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

void VAttachmentsDialog::OnDeleteAllBindings(wxCommandEvent&)
{
    pending.push_back({"delete from stw_opmark_to_point where stw_opmark_id in (select m.id from stw_opmark m "
                       "join stw_trail r on r.id = m.stw_trail_id where r.filename = ?)",
                       {fileName}});
    for (VMarkItem& mark : marks)
    {
        mark.objects.clear();
        mark.height = 0;
        mark.aprHeight = 0;
    }
    FillList();
}

void VAttachmentsDialog::OnItemRightClick(wxListEvent&)
{
    wxMenu menu;
    menu.Append(ID_BIND, wxString::FromUTF8("Привязать к объекту"));
    menu.Append(ID_DELETE_BINDING, wxString::FromUTF8("Удалить привязку"));
    menu.Append(ID_DELETE_ALL_BINDINGS, wxString::FromUTF8("Удалить все привязки"));
    list->PopupMenu(&menu);
}

void VAttachmentsDialog::OnOK(wxCommandEvent&)
{
    // All edits reach the database together or none does: a failed statement or commit is shown, the transaction
    // is rolled back and the dialog stays open with every edit still pending, to try again or to cancel.
    const bool applied =
        !database || ShowingErrors(this,
                                   [&]
                                   {
                                       VIBTransaction transaction;
                                       database->StartTransaction(transaction);
                                       VIBTransactionGuard exit(*database, transaction);
                                       for (const VPendingStatement& statement : pending)
                                           database->ExecuteSqlWithParams(transaction, statement.sql.c_str(),
                                                                          TextParams(statement.params));
                                       exit.Commit();
                                   });
    if (!applied)
        return;
    pending.clear();
    EndModal(wxID_OK);
}

void VAttachmentsDialog::OnCancel(wxCommandEvent&)
{
    EndModal(wxID_CANCEL);
}
