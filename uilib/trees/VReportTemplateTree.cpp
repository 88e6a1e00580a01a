/*
 * Reads report templates from XML files into builder objects and shows them as a two-level tree,
 * groups at depth 1 and templates at depth 2. Load fills the tree and must run before check marks
 * or parameters are restored. Each template item carries a VTreeItemReport that shares the builder
 * and holds the check mark, and the item's picture is kept in step with it by SetChecked. The
 * session and parameter methods go through these items, so they see only templates that passed the
 * filter. The mouse and key handlers share keysAct, which decides whether a group may be selected.
 */
#include "uilib/trees/VReportTemplateTree.h"

#include "baselib/log/WriteLog.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "calclib/reports/VXMLReportBuilder.h"
#include "grlib/elements/RenderReportChart.h"

#include <wx/bitmap.h>
#include <wx/config.h>
#include <wx/dcmemory.h>
#include <wx/dir.h>
#include <wx/filename.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <cwctype>

wxIMPLEMENT_DYNAMIC_CLASS(VReportTemplateTree, wxTreeCtrl);

wxBEGIN_EVENT_TABLE(VReportTemplateTree, VTree) EVT_TREE_SEL_CHANGED(wxID_ANY, VReportTemplateTree::OnSelChanged)
    EVT_TREE_SEL_CHANGING(wxID_ANY, VReportTemplateTree::OnSelChanging) EVT_LEFT_DOWN(VReportTemplateTree::OnLeftDown)
        EVT_LEFT_DCLICK(VReportTemplateTree::OnLeftDClick) EVT_CHAR(VReportTemplateTree::OnChar)
            EVT_TREE_ITEM_EXPANDED(wxID_ANY, VReportTemplateTree::OnItemExpanded)
                EVT_TREE_ITEM_COLLAPSED(wxID_ANY, VReportTemplateTree::OnItemCollapsed) wxEND_EVENT_TABLE()

                    namespace
{
    const wchar_t* const RootText = L"Отчеты";

    // Converts one character at a time under the current C locale, so the length never changes.
    // Load applies it to both the filter and the template's filter text, which makes the search
    // ignore case.
    std::wstring Upper(const std::wstring& text)
    {
        std::wstring result = text;
        for (wchar_t& c : result)
            c = static_cast<wchar_t>(std::towupper(c));
        return result;
    }

    // The texts as UTF-16 code units, compared in ordinal order.
    bool Utf16Less(const std::wstring& a, const std::wstring& b)
    {
        // Where wchar_t has 32 bits this differs from comparing the texts directly: U+1F600 starts
        // with the unit D83D and so sorts before U+FF01.
        return WStringToUtf16(a) < WStringToUtf16(b);
    }

    // Cuts the text up to the next ";" (or the rest) off the front.
    std::wstring TakePart(std::wstring & text)
    {
        // "A;B;" gives "A" and leaves "B;"; the next call gives "B" and leaves an empty text.
        // Without a ";" find returns npos, and substr then takes the whole text.
        const size_t end = text.find(L';');
        const std::wstring part = text.substr(0, end);
        text = end == std::wstring::npos ? std::wstring() : text.substr(end + 1);
        return part;
    }
} // namespace

VReportTemplateTree::VReportTemplateTree() = default;

VReportTemplateTree::VReportTemplateTree(wxWindow* parent, wxWindowID id)
    : VTree(parent, id, RootText, wxTR_HAS_BUTTONS | wxTR_HIDE_ROOT)
{
    BuildImages();
}

// Draws the pictures in the order of the Image enum. The position in the image list is what the
// items refer to, so a new enum value has to keep to this order and stay within the loop's bounds.
void VReportTemplateTree::BuildImages()
{
    const wxColour border(0x1C, 0x51, 0x80);
    const wxColour fill(0xEE, 0xEE, 0xEE);
    for (int image = GroupCollapsed; image <= Checked; ++image)
    {
        wxBitmap bitmap(13, 13);
        {
            // The inner block ends the dc's life, which releases the bitmap before it is added to
            // the list.
            wxMemoryDC dc(bitmap);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            dc.SetPen(wxPen(border));
            dc.SetBrush(wxBrush(fill));
            dc.DrawRectangle(0, 0, 13, 13);
            const wxColour mark = image == GreyPlus  ? wxColour(0xC0, 0xC0, 0xC0)
                                  : image == Checked ? wxColour(0x21, 0xA1, 0x21)
                                                     : *wxBLACK;
            dc.SetPen(wxPen(mark, image == Checked ? 2 : 1));
            // The horizontal stroke makes a minus, and the vertical one below turns it into a
            // plus. Unchecked gets neither and stays an empty box.
            if (image != Unchecked && image != Checked)
                dc.DrawLine(3, 6, 10, 6);
            if (image == GroupCollapsed || image == GreyPlus)
                dc.DrawLine(6, 3, 6, 10);
            if (image == Checked)
            {
                dc.DrawLine(3, 6, 5, 9);
                dc.DrawLine(5, 9, 10, 3);
            }
        }
        images.Add(bitmap);
    }
    // SetImageList does not take ownership, so the list is a member and lives as long as the tree
    // object.
    SetImageList(&images);
}

// Rebuilds everything from disk: the old items and the records of names seen go first, so that a
// repeated load does not report every template as a duplicate of itself.
void VReportTemplateTree::Load(const wxString& first, const wxString& second, const wxString& filter, bool protect)
{
    firstFolder = first;
    secondFolder = second;
    DeleteAllItems();
    namesSeen.clear();
    shortNamesSeen.clear();
    wxArrayString files;
    // GetAllFiles appends to the array, so the files of both folders end up in one list. An empty
    // or missing folder is passed over.
    for (const wxString& folder : {first, second})
        if (!folder.empty() && wxDir::Exists(folder))
            wxDir::GetAllFiles(folder, &files, "*.xml", wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
    templates.clear();
    rootItem = AddRoot(RootText);
    for (const wxString& file : files)
    {
        auto report = boost::make_shared<VXMLReportBuilder>(protect);
        // Every program's reports and exports are built from this list; their charts are drawn by the graph library.
        report->SetChartRenderer(RenderReportChart);
        // A file that cannot be loaded is logged and left out, and the loop goes on with the next
        // one. The builder joins the list only after LoadTemplate has returned, so no half-read
        // template is kept.
        try
        {
            report->LoadTemplate(file.ToStdWstring());
            templates.push_back(report);
        }
        catch (...)
        {
            WriteLog(LogLevelError, CurrentErrorText(VErrorText::FullText));
            wxSetCursor(wxNullCursor);
        }
    }
    // AddTemplate only appends, so this order becomes the order of the tree: groups first, then
    // names within a group.
    std::sort(templates.begin(), templates.end(),
              [](const auto& a, const auto& b)
              {
                  if (a->GetGroup() != b->GetGroup())
                      return Utf16Less(a->GetGroup(), b->GetGroup());
                  return Utf16Less(a->GetName(), b->GetName());
              });
    // A template that does not match stays in the list but gets no item, and it is not examined
    // for duplicate names either.
    const std::wstring wanted = Upper(filter.ToStdWstring());
    for (const auto& report : templates)
        if (wanted.empty() || Upper(report->GetFilter()).find(wanted) != std::wstring::npos)
            AddTemplate(report);
}

// Finds the group item by its text and creates it for the first template that needs it, so a group
// without matching templates never appears.
void VReportTemplateTree::AddTemplate(const boost::shared_ptr<VXMLReportBuilder>& report)
{
    wxTreeItemId group;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(rootItem, cookie); child.IsOk() && !group.IsOk();
         child = GetNextChild(rootItem, cookie))
        if (GetItemText(child) == wxString(report->GetGroup()))
            group = child;
    if (!group.IsOk())
        group = AppendItem(rootItem, report->GetGroup(), GroupCollapsed, GroupCollapsed);
    AppendItem(group, report->GetName(), Unchecked, Unchecked, new VTreeItemReport(report));
    // insert reports false when the name is already in the set. Names are compared across all
    // groups, so "A" in two groups is logged for the second one; the item has been added by then
    // and stays in the tree.
    if (!namesSeen.insert(report->GetName()).second)
        WriteLog(LogLevelError, L"Дублируются названия отчетных форм: " + report->GetName() + L" (" +
                                    report->GetTemplatePath() + L")");
    if (!shortNamesSeen.insert(report->GetShortName()).second)
        WriteLog(LogLevelError, L"Дублируются короткие названия отчетных форм: " + report->GetShortName() + L" (" +
                                    report->GetTemplatePath() + L")");
}

// Returns an empty list before the first Load, when there is no root. Only items that carry a
// VTreeItemReport are collected, which is why the callers may use static_cast on the item data.
std::vector<wxTreeItemId> VReportTemplateTree::TemplateItems() const
{
    std::vector<wxTreeItemId> items;
    if (!rootItem.IsOk())
        return items;
    wxTreeItemIdValue groupCookie;
    for (wxTreeItemId group = GetFirstChild(rootItem, groupCookie); group.IsOk();
         group = GetNextChild(rootItem, groupCookie))
    {
        wxTreeItemIdValue cookie;
        for (wxTreeItemId item = GetFirstChild(group, cookie); item.IsOk(); item = GetNextChild(group, cookie))
            if (dynamic_cast<VTreeItemReport*>(GetItemData(item)) != nullptr)
                items.push_back(item);
    }
    return items;
}

std::vector<boost::shared_ptr<VXMLReportBuilder>> VReportTemplateTree::GetCheckedTemplates() const
{
    std::vector<boost::shared_ptr<VXMLReportBuilder>> checked;
    for (const wxTreeItemId& item : TemplateItems())
        if (const auto* data = static_cast<VTreeItemReport*>(GetItemData(item)); data->checked)
            checked.push_back(data->report);
    return checked;
}

bool VReportTemplateTree::HasCheckedTemplates() const
{
    return !GetCheckedTemplates().empty();
}

// Templates "A" of group "G1" and "B" of group "G2" give "A;G1;B;G2;". No package is written in
// front; LoadSession accepts the text without one.
std::wstring VReportTemplateTree::GetSession() const
{
    std::wstring session;
    for (const auto& report : GetCheckedTemplates())
        session += report->GetName() + L";" + report->GetGroup() + L";";
    return session;
}

// A group item carries no report data and is left unchanged. The flag and both pictures change
// together, because a selected item is drawn with its own picture.
void VReportTemplateTree::SetChecked(const wxTreeItemId& item, bool checked)
{
    auto* data = dynamic_cast<VTreeItemReport*>(GetItemData(item));
    if (data == nullptr)
        return;
    data->checked = checked;
    SetItemImage(item, checked ? Checked : Unchecked, wxTreeItemIcon_Normal);
    SetItemImage(item, checked ? Checked : Unchecked, wxTreeItemIcon_Selected);
}

// "P|A;G1;" gives the package "P" and the pair A, G1. An empty text gives no pairs, so all check
// marks are cleared and the result is false.
bool VReportTemplateTree::LoadSession(const std::wstring& session)
{
    std::wstring text = session;
    // Stands in for the package name in the log messages when the text has no "|".
    std::wstring package = L"|LOAD_SESSION|";
    if (const size_t bar = text.find(L'|'); bar != std::wstring::npos)
    {
        package = text.substr(0, bar);
        text = text.substr(bar + 1);
    }
    std::vector<VTemplateName> names;
    while (!text.empty())
    {
        // TakePart shortens the text, so the name has to be taken before the group.
        const std::wstring reportName = TakePart(text);
        names.push_back({reportName, TakePart(text)});
    }
    return CheckTemplates(names, package);
}

bool VReportTemplateTree::CheckTemplates(const std::vector<VTemplateName>& names, const std::wstring& package)
{
    wxTreeItemIdValue cookie;
    // Collapsing goes through OnItemCollapsed, which also resets the group's picture. Afterwards
    // only groups with a restored check mark are open.
    for (wxTreeItemId group = GetFirstChild(rootItem, cookie); group.IsOk(); group = GetNextChild(rootItem, cookie))
        Collapse(group);
    for (const wxTreeItemId& item : TemplateItems())
        SetChecked(item, false);
    bool any = false;
    // A pair that is not found is skipped and the remaining ones are still tried. If a group holds
    // the same name twice, the first item is checked.
    for (const auto& [reportName, groupName] : names)
    {
        wxTreeItemId group;
        for (wxTreeItemId child = GetFirstChild(rootItem, cookie); child.IsOk() && !group.IsOk();
             child = GetNextChild(rootItem, cookie))
            if (GetItemText(child) == wxString(groupName))
                group = child;
        if (!group.IsOk())
        {
            WriteLog(LogLevelWarn, wxString::Format(L"Не найдена группа ведомостей \"%s\" (Пакет ведомостей \"%s\")",
                                                    groupName, package)
                                       .ToStdWstring());
            continue;
        }
        wxTreeItemId found;
        wxTreeItemIdValue itemCookie;
        for (wxTreeItemId item = GetFirstChild(group, itemCookie); item.IsOk() && !found.IsOk();
             item = GetNextChild(group, itemCookie))
            if (GetItemText(item) == wxString(reportName))
                found = item;
        if (!found.IsOk())
        {
            WriteLog(LogLevelWarn,
                     wxString::Format(L"Не найдена ведомость \"%s\" в группе \"%s\" (Пакет ведомостей \"%s\")",
                                      reportName, groupName, package)
                         .ToStdWstring());
            continue;
        }
        SetChecked(found, true);
        Expand(group);
        any = true;
    }
    return any;
}

void VReportTemplateTree::LoadParameters(wxConfigBase& config)
{
    for (const wxTreeItemId& item : TemplateItems())
    {
        VXMLReportBuilder& report = *static_cast<VTreeItemReport*>(GetItemData(item))->report;
        if (report.GetParameterCount() == 0)
            continue;
        // The section is the file name without its folder: a template "reports/a.xml" uses
        // "/a.xml", so its values survive a move to another folder.
        const wxString group = "/" + wxFileName(report.GetTemplatePath()).GetFullName();
        if (!config.HasGroup(group))
            continue;
        config.SetPath(group);
        for (size_t index = 0; index < report.GetParameterCount(); ++index)
        {
            wxString value;
            // Read returns false for a missing entry, and the parameter then keeps the value it
            // already has.
            if (config.Read(report.GetParameterName(index), &value))
                report.SetParameterValueAt(index, value.ToStdWstring());
        }
        // Back to the root, so that neither the next template nor the caller continues inside this
        // section.
        config.SetPath("/");
    }
}

// Writes the values of every template in the tree, checked or not, under the same file name
// sections that LoadParameters reads. Templates without parameters leave no section.
void VReportTemplateTree::SaveParameters(wxConfigBase& config)
{
    for (const wxTreeItemId& item : TemplateItems())
    {
        VXMLReportBuilder& report = *static_cast<VTreeItemReport*>(GetItemData(item))->report;
        if (report.GetParameterCount() == 0)
            continue;
        config.SetPath("/" + wxFileName(report.GetTemplatePath()).GetFullName());
        for (size_t index = 0; index < report.GetParameterCount(); ++index)
            config.Write(report.GetParameterName(index), wxString(report.GetParameterValue(index)));
        config.SetPath("/");
    }
}

// Used by the tree control when children are sorted. Two templates compare by their order number
// first: "B" with order 1 comes before "A" with order 2. Equal numbers, and pairs in which either
// item is not a template, fall back to the text.
int VReportTemplateTree::OnCompareItems(const wxTreeItemId& first, const wxTreeItemId& second)
{
    const auto* a = dynamic_cast<VTreeItemReport*>(GetItemData(first));
    const auto* b = dynamic_cast<VTreeItemReport*>(GetItemData(second));
    const int byText = GetItemText(first).compare(GetItemText(second));
    if (a == nullptr || b == nullptr || a->report->GetOrder() == b->report->GetOrder())
        return byText < 0 ? -1 : byText > 0 ? 1 : 0;
    return a->report->GetOrder() < b->report->GetOrder() ? -1 : 1;
}

// Selecting a group or clearing the selection leaves currentTemplate as it was, so the last
// selected template remains the current one. Skip lets further handlers see the event.
void VReportTemplateTree::OnSelChanged(wxTreeEvent& event)
{
    const wxTreeItemId item = event.GetItem();
    if (item.IsOk())
        if (const auto* data = dynamic_cast<VTreeItemReport*>(GetItemData(item)))
            currentTemplate = data->report;
    event.Skip();
}

// Refuses to select an item with children, that is a group, unless a key is being handled. This
// also applies to SelectItem calls, which raise the same event.
void VReportTemplateTree::OnSelChanging(wxTreeEvent& event)
{
    const wxTreeItemId item = event.GetItem();
    if (item.IsOk() && GetChildrenCount(item, true) > 0 && !keysAct)
        event.Veto();
}

void VReportTemplateTree::ToggleGroup(const wxTreeItemId& group)
{
    if (IsExpanded(group))
        Collapse(group);
    else
        Expand(group);
}

// For a group the event is not skipped, so the control neither selects it nor toggles it a second
// time. For a template it is skipped, so a click on the check box also selects the item and its
// parameters can be shown.
void VReportTemplateTree::OnLeftDown(wxMouseEvent& event)
{
    int flags = 0;
    const wxTreeItemId item = HitTest(event.GetPosition(), flags);
    if (!item.IsOk())
        return;
    const bool onImage = (flags & wxTREE_HITTEST_ONITEMICON) != 0;
    switch (GetTreeItemDepth(*this, item))
    {
    case 1:
        // The group's own picture and the tree's expander both open and close it.
        if (onImage || (flags & wxTREE_HITTEST_ONITEMBUTTON) != 0)
            ToggleGroup(item);
        return;
    case 2:
        if (onImage)
            if (const auto* data = dynamic_cast<VTreeItemReport*>(GetItemData(item)))
                SetChecked(item, !data->checked);
        event.Skip();
        return;
    default:
        return;
    }
}

void VReportTemplateTree::OnLeftDClick(wxMouseEvent& event)
{
    // A double click opens or closes a group; on a template it changes nothing.
    int flags = 0;
    const wxTreeItemId item = HitTest(event.GetPosition(), flags);
    // Only the label counts here, since OnLeftDown already handles a press on the picture or the
    // expander.
    if (item.IsOk() && GetTreeItemDepth(*this, item) == 1 && (flags & wxTREE_HITTEST_ONITEMLABEL) != 0)
        ToggleGroup(item);
}

void VReportTemplateTree::OnChar(wxKeyEvent& event)
{
    // The keys walk groups and templates alike: a group can be the selection the keys move from, never one a
    // click makes.
    const bool previous = keysAct;
    keysAct = true;
    // The focused item comes first, because a group can have the focus without being selected.
    const wxTreeItemId item = GetFocusedItem().IsOk() ? GetFocusedItem() : GetSelection();
    const bool group = item.IsOk() && GetTreeItemDepth(*this, item) == 1;
    switch (event.GetKeyCode())
    {
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        if (group)
            ToggleGroup(item);
        break;
    case WXK_SPACE:
        // Space opens or closes a group but toggles the check mark of a template. Like Enter, it
        // is not passed on to the control.
        if (group)
            ToggleGroup(item);
        else if (const auto* data = item.IsOk() ? dynamic_cast<VTreeItemReport*>(GetItemData(item)) : nullptr)
            SetChecked(item, !data->checked);
        break;
    case WXK_DOWN:
    case WXK_UP:
        // The first key into a tree without a selection lands on its first group.
        if (!item.IsOk())
        {
            wxTreeItemIdValue cookie;
            // OnSelChanging runs inside this call and lets the group through only because keysAct
            // is already set.
            if (const wxTreeItemId first = GetFirstChild(rootItem, cookie); first.IsOk())
                SelectItem(first);
            break;
        }
        event.Skip();
        break;
    default:
        event.Skip();
    }
    // The tree's own handling (arrows, plus and minus) runs after this handler: the flag stays for it until the
    // next idle time.
    if (event.GetSkipped())
        CallAfter([this] { keysAct = false; });
    else
        keysAct = previous;
}

// The pictures follow the event and not the click, so they are also right when keys or
// CheckTemplates open a group.
void VReportTemplateTree::OnItemExpanded(wxTreeEvent& event)
{
    SetItemImage(event.GetItem(), GroupExpanded, wxTreeItemIcon_Normal);
    SetItemImage(event.GetItem(), GroupExpanded, wxTreeItemIcon_Selected);
}

void VReportTemplateTree::OnItemCollapsed(wxTreeEvent& event)
{
    SetItemImage(event.GetItem(), GroupCollapsed, wxTreeItemIcon_Normal);
    SetItemImage(event.GetItem(), GroupCollapsed, wxTreeItemIcon_Selected);
    // A group may stay selected only while keys are acting. If the collapsed group is the
    // selection at any other time, the selection is removed.
    if (GetSelection() == event.GetItem() && !keysAct)
        UnselectAll();
}
