/*
 * Fills a tree with the graph descriptions found as XML files in two folders and hands the
 * selected one to the owner. A fill runs from LoadDescriptions through LoadFolder to
 * AddDescription or AddBroken, and the result is then sorted. Only items made by AddDescription
 * carry item data, and that mark decides what can be selected and what SelectedGraph returns.
 * Adding, editing, deleting and importing work on the files and then call Update, which reads the
 * folders again. Update destroys the items, so anything needed from the selected one must be
 * copied first.
 */
#include "uilib/trees/VGraphTreeCtrl.h"

#include "baselib/folders/VDirectory.h"
#include "baselib/folders/VFileName.h"
#include "baselib/log/WriteLog.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "grlib/paramdrawing/VParameterDrawing.h"
#include "uilib/common/FileDialogPath.h"
#include "uilib/trees/VGraphSetupDialog.h"

#include <wx/dcmemory.h>
#include <wx/dir.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>

// Sorting needs this class information: on Windows wxTreeCtrl calls an overridden OnCompareItems
// only when the object's class is not plain wxTreeCtrl.
wxIMPLEMENT_DYNAMIC_CLASS(VGraphTreeCtrl, wxTreeCtrl);

namespace
{
const wchar_t* const RootText = L"Графики";
// The group of the program's descriptions that could not be read.
const wchar_t* const BrokenGroupText = L"Неверные описания графиков";

// Tests whether word is one of the pieces of filterText between semicolons or commas. With "a;
// b,c" and the word "b" it compares "a", then " b" trimmed to "b", and returns true. Whole pieces
// are compared exactly, and word itself is not trimmed.
bool FilterNames(const std::wstring& filterText, const std::wstring& word)
{
    std::size_t start = 0;
    while (true)
    {
        const std::size_t end = filterText.find_first_of(L";,", start);
        if (Trim(filterText.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start)) == word)
            return true;
        if (end == std::wstring::npos)
            return false;
        // After a trailing separator start equals the text's length, which substr accepts, so one
        // last empty piece is compared.
        start = end + 1;
    }
}

wxString UserGraphicsFolder()
{
    return wxString(VDirectory::Instance().GetGraphicsDir().GetFullName());
}

bool AskYesNo(wxWindow* parent, const wxString& text, const wxString& caption)
{
    return wxMessageBox(text, caption, wxYES_NO, parent) == wxYES;
}
} // namespace

VGraphTreeCtrl::VGraphTreeCtrl() = default;

// The root is hidden, so its children, groups and ungrouped graphs alike, appear as the top level.
// The images are built once here; Update repeats only the loading.
VGraphTreeCtrl::VGraphTreeCtrl(wxWindow* parent, const wxString& filter)
    : VTree(parent, wxID_ANY, wxEmptyString, wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT), filter(filter)
{
    BuildImages();
    LoadDescriptions();
}

// Draws the icons in the order of the Image enum. The image list numbers bitmaps from 0 as they
// are added, and the enum values are used as those numbers, so a new icon needs its place in both.
void VGraphTreeCtrl::BuildImages()
{
    const wxColour orange(0xFF, 0xC2, 0x48);
    const wxColour blue(0x00, 0x3C, 0xBA);
    // The mask colour: pixels left in it become transparent, so the polygons must not use it.
    const wxColour transparent(0xFF, 0x00, 0xFF);
    const wxPoint left[] = {{1, 3}, {7, 8}, {1, 13}};
    const wxPoint right[] = {{8, 3}, {14, 8}, {8, 13}};
    const wxPoint single[] = {{4, 2}, {12, 8}, {4, 14}};
    for (int image = GroupImage; image <= UserGraphImage; ++image)
    {
        wxBitmap bitmap(16, 16);
        {
            // The inner block destroys the device context before the bitmap is added, because a
            // bitmap should not be used elsewhere while it is selected into a wxMemoryDC.
            wxMemoryDC dc(bitmap);
            dc.SetBackground(wxBrush(transparent));
            dc.Clear();
            dc.SetPen(*wxBLACK_PEN);
            if (image == GroupImage)
            {
                dc.SetBrush(wxBrush(orange));
                dc.DrawPolygon(3, left);
                dc.SetBrush(wxBrush(blue));
                dc.DrawPolygon(3, right);
            }
            else
            {
                dc.SetBrush(wxBrush(image == ProgramGraphImage ? orange : blue));
                dc.DrawPolygon(3, single);
            }
        }
        images.Add(bitmap, transparent);
    }
    // SetImageList, unlike AssignImageList, leaves ownership with the member.
    SetImageList(&images);
}

void VGraphTreeCtrl::Update()
{
    // The old root has to go before LoadDescriptions adds a new one. The item data go too, which
    // ends any reference got from SelectedGraph.
    DeleteAllTreeItems(*this);
    LoadDescriptions();
}

void VGraphTreeCtrl::LoadDescriptions()
{
    // Cleared once for both folders, so a user's graph named like one of the program's counts as a
    // duplicate.
    namesSeen.clear();
    rootItem = AddRoot(RootText);
    LoadFolder(wxString(VDirectory::Instance().GetProgramGraphicsDir().GetFullName()), ProgramGraphImage, false);
    LoadFolder(UserGraphicsFolder(), UserGraphImage, true);
    // Sorting waits until both folders are loaded, because one group can receive graphs from each.
    // Children of the root that are graphs themselves have nothing below them to sort.
    SortChildren(rootItem);
    wxTreeItemIdValue cookie;
    for (wxTreeItemId group = GetFirstChild(rootItem, cookie); group.IsOk(); group = GetNextChild(rootItem, cookie))
        SortChildren(group);
}

void VGraphTreeCtrl::LoadFolder(const wxString& folder, Image image, bool userFolder)
{
    wxArrayString files;
    if (!wxDir::Exists(folder))
        return;
    // wxDIR_DIRS makes the search descend into subfolders too.
    wxDir::GetAllFiles(folder, &files, "*.xml", wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
    for (const wxString& file : files)
    {
        // A description that cannot be read must not cost the user the others: the user's own are passed
        // over, the program's are listed as broken so that the fault is seen.
        try
        {
            auto drawing = std::make_shared<VParameterDrawing>();
            drawing->LoadDescription(file.ToStdWstring());
            AddDescription(drawing, file, image);
        }
        catch (...)
        {
            WriteLog(LogLevelError, CurrentErrorText(VErrorText::FullText));
            if (!userFolder)
                AddBroken(file);
        }
    }
}

// Runs inside the try block of LoadFolder, so an exception here is logged there as well. A
// description that fails the filter leaves before its name is recorded and so cannot cause a
// duplicate message.
void VGraphTreeCtrl::AddDescription(const std::shared_ptr<VParameterDrawing>& drawing, const wxString& file,
                                    Image image)
{
    if (!FilterNames(drawing->GetFilter(), filter.ToStdWstring()))
        return;
    const wxTreeItemId group = FindOrAddGroup(GetGroupName(*drawing));
    const std::wstring name = drawing->GetName();
    const wxTreeItemId item = AppendItem(group, name);
    SetItemImage(item, image);
    SetItemData(item, new VTreeItemGraph(drawing, file.ToStdWstring()));
    // insert tells whether the name was new. A duplicate is only logged; its item stays in the
    // tree.
    if (!namesSeen.insert(name).second)
        WriteLog(LogLevelError, L"Дублируются названия графиков: " + name + L" (" + file.ToStdWstring() + L")");
}

// The item gets no data, so OnSelChanging refuses to select it. It shows the file name and the
// program's icon, since LoadFolder calls this for the program's folder only.
void VGraphTreeCtrl::AddBroken(const wxString& file)
{
    const wxTreeItemId item = AppendItem(FindOrAddGroup(BrokenGroupText), wxFileName(file).GetFullName());
    SetItemImage(item, ProgramGraphImage);
}

// Orders by UTF-16 code units, not by the rules of a language: capitals come before small letters,
// and "Ё" (0x0401) before "А" (0x0410).
int VGraphTreeCtrl::OnCompareItems(const wxTreeItemId& first, const wxTreeItemId& second)
{
    const std::u16string a = WStringToUtf16(GetItemText(first).ToStdWstring());
    const std::u16string b = WStringToUtf16(GetItemText(second).ToStdWstring());
    return a < b ? -1 : (b < a ? 1 : 0);
}

wxTreeItemId VGraphTreeCtrl::FindOrAddGroup(const wxString& group)
{
    if (group.empty())
        return rootItem;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(rootItem, cookie); child.IsOk(); child = GetNextChild(rootItem, cookie))
        if (GetItemText(child) == group)
            return child;
    return AppendItem(rootItem, group, GroupImage, GroupImage);
}

bool VGraphTreeCtrl::HasSelectedGraph() const
{
    const wxTreeItemId item = GetSelection();
    return item.IsOk() && GetItemData(item) != nullptr;
}

// The cast relies on AddDescription being the one place that attaches item data. The tree owns
// that data, so the reference lasts only until the next Update.
const VTreeItemGraph& VGraphTreeCtrl::SelectedGraph() const
{
    if (!HasSelectedGraph())
        ThrowLocationError(VLocationError::NullPointer, __FILE__, __LINE__);
    return *static_cast<VTreeItemGraph*>(GetItemData(GetSelection()));
}

// Shares ownership, so the drawing outlives its item when the tree is filled again.
std::shared_ptr<VParameterDrawing> VGraphTreeCtrl::GetSelectedDrawing() const
{
    return SelectedGraph().drawing;
}

void VGraphTreeCtrl::RunSetupDialog(const wxString& file)
{
    VGraphSetupDialog dialog(nullptr, UserGraphicsFolder(), file, filter);
    if (dialog.ShowModal() != wxID_OK)
        return;
    // The saved graph is found again by its texts, because Update replaces all the items.
    const wxString group = dialog.GetGroupText();
    const wxString name = dialog.GetNameText();
    Update();
    FindAndSelect(group, name);
}

void VGraphTreeCtrl::AddGraph()
{
    RunSetupDialog(wxEmptyString);
}

void VGraphTreeCtrl::EditGraph()
{
    // The path is converted to a temporary wxString that lives until RunSetupDialog returns, so
    // the Update inside it does not take the path away.
    RunSetupDialog(SelectedGraph().file);
}

void VGraphTreeCtrl::DeleteGraphFile()
{
    const wxString file = SelectedGraph().file;
    if (!AskYesNo(this, wxString(L"Удалить файл графика?"), wxString(L"Удаление")))
        return;
    wxRemoveFile(file);
    Update();
}

// Copies the description file as it is on disk; the drawing only supplies the proposed file name.
void VGraphTreeCtrl::ExportGraphFile()
{
    const VTreeItemGraph& graph = SelectedGraph();
    const wxString source = graph.file;
    wxFileDialog dialog(this, wxString(L"Экспортировать файл"), UserGraphicsFolder(),
                        graph.drawing->GetName() + L".xml", wxString(L"Файлы xml|*.xml"),
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return;
    const wxString target = ChosenFilePath(dialog);
    if (wxFileExists(target) && !AskYesNo(this, wxString(L"Файл графика с таким именем уже существует. Заменить?"),
                                          wxString(L"Экспорт графика")))
        return;
    wxCopyFile(source, target, true);
}

void VGraphTreeCtrl::ImportGraphFile()
{
    wxFileDialog dialog(this, wxString(L"Импортировать файл"), UserGraphicsFolder(), wxEmptyString,
                        wxString(L"Файлы xml|*.xml"), wxFD_OPEN);
    if (dialog.ShowModal() != wxID_OK)
        return;
    const wxString source = ChosenFilePath(dialog);
    // The copy goes to the user's graphics folder, under a name that SanitizeName makes from the
    // chosen path.
    const wxString target(
        VFileName(VDirectory::Instance().GetGraphicsDir(), VFileName::SanitizeName(source.ToStdWstring()))
            .GetFullName());
    if (wxFileExists(target) &&
        !AskYesNo(this, wxString(L"Файл графика с таким именем уже существует. Заменить на импортируемый?"),
                  wxString(L"Импорт графика")))
        return;
    // Overwriting is allowed because an existing target has been confirmed above.
    wxCopyFile(source, target, true);
    Update();
}

// Keeps the selection on graphs: groups and broken entries have no item data and are vetoed, which
// is what lets the owner treat a selection as a drawing.
void VGraphTreeCtrl::OnSelChanging(wxTreeEvent& event)
{
    const wxTreeItemId item = event.GetItem();
    if (!item.IsOk() || GetItemData(item) == nullptr)
        event.Veto();
    else
        event.Skip();
}

// clang-format off
wxBEGIN_EVENT_TABLE(VGraphTreeCtrl, VTree)
    EVT_TREE_SEL_CHANGING(wxID_ANY, VGraphTreeCtrl::OnSelChanging)
wxEND_EVENT_TABLE()
