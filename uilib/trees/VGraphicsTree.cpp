/*
 * Edits the areas and graphs of a VGraphDescription through a tree whose items store their
 * position in the description's lists. The owner constructs the tree and then calls Fill; after
 * that, menu commands and keys lead to the same add and delete methods, which act on the current
 * selection. Each of them changes the list and the items together, and after an insertion or
 * removal in the middle renumbers the stored positions, because the next edit uses them to index
 * the lists. A separate table at the end translates graph element keywords to display names and
 * back.
 */
#include "uilib/trees/VGraphicsTree.h"

#include "grlib/drawing/VGraphDescription.h"
#include "uilib/common/ErrorBoxes.h"

#include <wx/msgdlg.h>
#include <wx/textdlg.h>

#include <charconv>
#include <exception>
#include <functional>

namespace
{
const wchar_t* const AreaText = L"Область";
const wchar_t* const GraphText = L"График";

void ShowError(wxWindow* parent, const wchar_t* text)
{
    wxMessageBox(wxString(text), wxString(L"Ошибка"), wxOK | wxICON_ERROR, parent);
}

// An optionally signed run of decimal digits whose value is neither negative nor above the 32-bit range.
bool ParseCount(const wxString& text, int& count)
{
    // In UTF-8 any character outside ASCII becomes bytes that fail the digit test below, so only
    // the digits 0 to 9 pass.
    const std::string digits = text.utf8_string();
    // The sign is skipped by hand because from_chars does not accept a leading plus. Empty text
    // and a lone sign both end at the next test.
    const std::size_t start = !digits.empty() && (digits[0] == '+' || digits[0] == '-') ? 1 : 0;
    if (start == digits.size())
        return false;
    for (std::size_t i = start; i < digits.size(); ++i)
        if (digits[i] < '0' || digits[i] > '9')
            return false;
    long long value = 0;
    const auto [end, error] = std::from_chars(digits.data() + start, digits.data() + digits.size(), value);
    // The error covers values too long even for long long. "-0" gives 0 and "-5" is refused;
    // 2147483647 passes and 2147483648 does not. count is left untouched on failure.
    if (error != std::errc() || (digits[0] == '-' && value != 0) || value > 0x7FFFFFFF)
        return false;
    count = static_cast<int>(value);
    return true;
}

// The lower end of the last area, not the sum of all sizes: a last area with rel_pos 40 and
// rel_size 30 gives 70. An empty list gives 0, so the first area starts at the top.
int UsedHeight(const VGraphDescription& description)
{
    if (description.areas.empty())
        return 0;
    const VAreaDescription& last = description.areas.back();
    return last.rel_pos + last.rel_size;
}
} // namespace

// The description must not be null, since its name is read here for the root. Only the root is
// created; the areas appear when Fill is called.
VGraphicsTree::VGraphicsTree(wxWindow* parent, VGraphDescription* description, wxWindowID id)
    : wxTreeCtrl(parent, id, wxDefaultPosition, wxDefaultSize, wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT),
      description(description)
{
    menu.Append(AddAreaCommand, wxString(L"Добавить область"));
    menu.Append(AddEmptyAreasCommand, wxString(L"Добавить пустые области"));
    menu.Append(DeleteAreaCommand, wxString(L"Удалить область"));
    menu.Append(DeleteAllAreasCommand, wxString(L"Удалить все области"));
    menu.AppendSeparator();
    menu.Append(AddGraphCommand, wxString(L"Добавить график"));
    menu.Append(DeleteGraphCommand, wxString(L"Удалить график"));
    root = AddRoot(description->name);
}

// Adds items without removing earlier ones, so it is meant for a tree that holds just the root.
// The loop counters become the stored positions, which makes the order of items that of the lists.
void VGraphicsTree::Fill()
{
    Freeze();
    for (std::size_t i = 0; i < description->areas.size(); ++i)
    {
        const VAreaDescription& area = description->areas[i];
        const wxTreeItemId item = AppendItem(root, area.name, -1, -1, new VAreaItemData(static_cast<std::int32_t>(i)));
        for (std::size_t j = 0; j < area.axes.graphs.size(); ++j)
            AppendItem(item, area.axes.graphs[j].name, -1, -1,
                       new VGraphicsItemData(static_cast<std::int32_t>(j), true));
    }
    Expand(root);
    Thaw();
}

// Counts the ancestors of the item, which must be valid. The depth also tells which data class an
// item carries, so it is checked before the casts in the other methods.
int VGraphicsTree::GetDepth(const wxTreeItemId& item) const
{
    int depth = 0;
    for (wxTreeItemId parent = GetItemParent(item); parent.IsOk(); parent = GetItemParent(parent))
        ++depth;
    return depth;
}

// Works from the siblings and not from the stored index. For graphs only siblings of the same kind
// count: after a static and a non-static graph, a second static one gets 1. RenumberGraphs numbers
// them the same way.
int VGraphicsTree::GetIndex(const wxTreeItemId& item) const
{
    const int depth = GetDepth(item);
    if (depth == 1)
    {
        int index = 0;
        for (wxTreeItemId sibling = GetPrevSibling(item); sibling.IsOk(); sibling = GetPrevSibling(sibling))
            ++index;
        return index;
    }
    if (depth == 2)
    {
        const bool isStatic = static_cast<VGraphicsItemData*>(GetItemData(item))->isStatic;
        int index = 0;
        for (wxTreeItemId sibling = GetPrevSibling(item); sibling.IsOk(); sibling = GetPrevSibling(sibling))
            if (static_cast<VGraphicsItemData*>(GetItemData(sibling))->isStatic == isStatic)
                ++index;
        return index;
    }
    return -1;
}

bool VGraphicsTree::IsStaticGraphSelected() const
{
    const wxTreeItemId item = GetSelection();
    // Area items carry a different data class, so the cast below is valid only at depth 2.
    if (!item.IsOk() || GetDepth(item) != 2)
        return false;
    return static_cast<VGraphicsItemData*>(GetItemData(item))->isStatic;
}

void VGraphicsTree::AppendArea()
{
    VAreaDescription area(AreaText);
    area.axes = VAxesDescription(AreaText);
    // Must be read before AddArea, while the last area in the list is still the one above the new
    // area.
    area.rel_pos = UsedHeight(*description);
    description->AddArea(std::move(area));
    // The list has already grown, so its size less one is the new area's position.
    AppendItem(root, AreaText, -1, -1, new VAreaItemData(static_cast<std::int32_t>(description->areas.size() - 1)));
}

void VGraphicsTree::AddArea()
{
    if (!IsExpanded(root))
        Expand(root);
    const wxTreeItemId selected = GetSelection();
    // Anything but an area selected (the root, a graph or nothing) appends the area at the end.
    if (!selected.IsOk() || GetDepth(selected) != 1)
    {
        AppendArea();
        return;
    }
    // The new area goes directly after the selected one, at k + 1 in the list and as its next
    // sibling in the tree, so both keep the same order.
    const std::int32_t k = static_cast<VAreaItemData*>(GetItemData(selected))->index;
    InsertItem(root, selected, AreaText, -1, -1, new VAreaItemData(k + 1));
    VAreaDescription area(AreaText);
    area.axes = VAxesDescription(AreaText);
    // Starts where the selected area ends: with rel_pos 20 and rel_size 30 the new one gets 50.
    area.rel_pos = description->areas[k].rel_pos + description->areas[k].rel_size;
    description->areas.insert(description->areas.begin() + k + 1, std::move(area));
    // The items after the new one still hold their old positions. With three areas and the first
    // selected, the new item has 1 and the former 1 and 2 become 2 and 3.
    RenumberAreas();
}

void VGraphicsTree::AddEmptyAreas()
{
    // Taken once before the loop, because AppendArea moves the end of the last area and the shares
    // must all come from the same free height, 100 less what is used.
    const int used = UsedHeight(*description);
    if (used >= 100)
    {
        ShowError(this, L"Недостаточно места для добавления областей");
        return;
    }
    wxTextEntryDialog dialog(this, wxString(L"Введите количество пустых областей"), wxString(L"Стандартные области"),
                             "0", wxOK | wxCANCEL);
    if (dialog.ShowModal() != wxID_OK)
        return;
    int count = 0;
    if (!ParseCount(dialog.GetValue(), count))
    {
        ShowError(this, L"Необходимо ввести целое положительное число");
        return;
    }
    // Zero is accepted and adds nothing; the division by count sits inside the loop and is then
    // not reached.
    if (count > 0 && !IsExpanded(root))
        Expand(root);
    // The areas always go after the last one, whatever is selected.
    for (int i = 0; i < count; ++i)
    {
        AppendArea();
        VAreaDescription& area = description->areas.back();
        // Set before the next AppendArea, which places its area at the end of this one. With 40
        // used and a count of 3 each gets 20, at 40, 60 and 80. The division drops the remainder:
        // an empty description split in 3 gives 33 each.
        area.rel_size = (100 - used) / count;
        area.axes.show_y_scale = true;
        // Only the bottom one of the new areas shows the X scale; the ones above it hide both the
        // X scale and the X coordinate.
        if (i + 1 < count)
        {
            area.axes.show_x_coord = false;
            area.axes.show_x_scale = false;
        }
        else
            area.axes.show_x_scale = true;
    }
}

// Lets AddGraph work with either an area or one of its graphs selected; in both cases the new
// graph goes to the end of that area.
wxTreeItemId VGraphicsTree::TargetArea() const
{
    const wxTreeItemId selected = GetSelection();
    if (!selected.IsOk())
        return {};
    switch (GetDepth(selected))
    {
    case 1:
        return selected;
    case 2:
        return GetItemParent(selected);
    default:
        return {};
    }
}

void VGraphicsTree::AddGraph()
{
    const wxTreeItemId area = TargetArea();
    if (!area.IsOk())
        return;
    const wxTreeItemId item = AppendItem(area, GraphText);
    // When a graph is selected instead, its area is left as it is.
    if (area == GetSelection() && !IsExpanded(area))
        Expand(area);
    VStaticGraphDescription graph;
    graph.name = GraphText;
    auto& graphs = description->areas[static_cast<VAreaItemData*>(GetItemData(area))->index].axes.graphs;
    graphs.push_back(std::move(graph));
    // The data is attached last because the graph's position is known only after push_back.
    SetItemData(item, new VGraphicsItemData(static_cast<std::int32_t>(graphs.size() - 1), true));
}

bool VGraphicsTree::Ask(const wxString& question)
{
    return wxMessageBox(question, wxString(L"Удаление"), wxYES_NO, this) == wxYES;
}

void VGraphicsTree::DeleteAllAreas()
{
    if (!Ask(wxString(L"Удалить все области?")))
        return;
    // The root stays, and with no areas left there is nothing to renumber.
    DeleteChildren(root);
    description->areas.clear();
}

void VGraphicsTree::DeleteArea()
{
    const wxTreeItemId item = GetSelection();
    // The question comes last in the condition, so the user is asked only when an area is really
    // selected.
    if (!item.IsOk() || GetDepth(item) != 1 || !Ask(wxString(L"Удалить область?")))
        return;
    // The neighbour and the index are fetched before Delete, which destroys the item and its data.
    const wxTreeItemId previous = GetPrevSibling(item);
    const std::int32_t index = static_cast<VAreaItemData*>(GetItemData(item))->index;
    description->areas.erase(description->areas.begin() + index);
    Delete(item);
    // Selects the area above, or the root when the first area was deleted, so that the following
    // command has a defined target.
    SelectItem(previous.IsOk() ? previous : root);
    // Closes the gap: after position 1 of four areas is deleted, the former 2 and 3 become 1 and
    // 2.
    RenumberAreas();
}

void VGraphicsTree::DeleteGraph()
{
    const wxTreeItemId item = GetSelection();
    if (!item.IsOk() || GetDepth(item) != 2 || !Ask(wxString(L"Удалить график?")))
        return;
    // As with areas, everything needed from the item is taken before it is deleted. The area's
    // item survives, so it can be selected and renumbered afterwards.
    const wxTreeItemId previous = GetPrevSibling(item);
    const wxTreeItemId area = GetItemParent(item);
    auto& graphs = description->areas[static_cast<VAreaItemData*>(GetItemData(area))->index].axes.graphs;
    graphs.erase(graphs.begin() + static_cast<VGraphicsItemData*>(GetItemData(item))->index);
    Delete(item);
    SelectItem(previous.IsOk() ? previous : area);
    RenumberGraphs(area);
}

// Numbers the root's children in display order. This gives list positions because areas are
// inserted and erased at the same place in the list and in the tree.
void VGraphicsTree::RenumberAreas()
{
    std::int32_t index = 0;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = GetFirstChild(root, cookie); item.IsOk(); item = GetNextChild(root, cookie))
        static_cast<VAreaItemData*>(GetItemData(item))->index = index++;
}

// Each kind has its own counter because an index counts only entries of its kind: static, static,
// non-static get 0, 1 and 0.
void VGraphicsTree::RenumberGraphs(const wxTreeItemId& area)
{
    std::int32_t staticIndex = 0;
    std::int32_t toolIndex = 0;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = GetFirstChild(area, cookie); item.IsOk(); item = GetNextChild(area, cookie))
    {
        auto* data = static_cast<VGraphicsItemData*>(GetItemData(item));
        data->index = data->isStatic ? staticIndex++ : toolIndex++;
    }
}

void VGraphicsTree::PrepareMenu(const wxTreeItemId& item)
{
    // Stays 0 for an invalid item, so a click beside the items is treated like one on the root.
    int depth = 0;
    if (item.IsOk())
    {
        // The commands act on the selection and not on the clicked item, so the item must be
        // selected before the menu opens. Without an item the selection stays as it was.
        SelectItem(item);
        depth = GetDepth(item);
    }
    const bool onGraph = depth == 2;
    menu.Enable(AddAreaCommand, !onGraph);
    menu.Enable(AddEmptyAreasCommand, !onGraph);
    menu.Enable(DeleteAreaCommand, depth == 1);
    // On the root it is offered only when there is at least one area; a selected area already
    // proves that.
    menu.Enable(DeleteAllAreasCommand, depth == 1 || (depth == 0 && GetChildrenCount(root, false) > 0));
    // Offered for an area or a graph, the two cases in which TargetArea finds an area.
    menu.Enable(AddGraphCommand, depth != 0);
    menu.Enable(DeleteGraphCommand, onGraph);
}

// Runs the chosen command through ShowingErrors, with the tree as the window. The lambda holds
// event by reference, so it has to run before this handler returns.
void VGraphicsTree::OnCommand(wxCommandEvent& event)
{
    ShowingErrors(this,
                  [this, &event]
                  {
                      switch (event.GetId())
                      {
                      case AddAreaCommand:
                          AddArea();
                          break;
                      case AddEmptyAreasCommand:
                          AddEmptyAreas();
                          break;
                      case DeleteAreaCommand:
                          DeleteArea();
                          break;
                      case DeleteAllAreasCommand:
                          DeleteAllAreas();
                          break;
                      case AddGraphCommand:
                          AddGraph();
                          break;
                      case DeleteGraphCommand:
                          DeleteGraph();
                          break;
                      default:
                          break;
                      }
                  });
}

void VGraphicsTree::OnRightDown(wxMouseEvent& event)
{
    // Lets the control do its own handling of the click as well.
    event.Skip();
    int flags = 0;
    const wxTreeItemId item = HitTest(event.GetPosition(), flags);
    // HitTest can also return an item for a click on its row outside the icon and label, so the
    // flags decide whether the item counts.
    PrepareMenu((flags & wxTREE_HITTEST_ONITEM) != 0 ? item : wxTreeItemId());
    PopupMenu(&menu, event.GetPosition());
}

void VGraphicsTree::OnKeyDown(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if (key != WXK_INSERT && key != WXK_DELETE)
    {
        // Other keys go on to the control, which keeps the arrow keys and the like working.
        event.Skip();
        return;
    }
    const wxTreeItemId selected = GetSelection();
    if (!selected.IsOk())
        return;
    const int depth = GetDepth(selected);
    ShowingErrors(this,
                  [this, key, depth]
                  {
                      // Insert on a graph adds another graph to the same area; on an area it adds
                      // an area after it, and on the root one at the end. A first graph for an
                      // area therefore comes from the menu, not from this key.
                      if (key == WXK_INSERT)
                          depth == 2 ? AddGraph() : AddArea();
                      else if (depth == 0)
                          DeleteAllAreas();
                      else if (depth == 1)
                          DeleteArea();
                      else
                          DeleteGraph();
                  });
}

// The two lists are parallel: an entry's place in one is its place in the other, as with "LINE"
// and "Линия", both third. A new type must be added at the same place in both. fallback is left
// empty.
VElementTypeNames::VElementTypeNames()
    : keywords{L"CONSTANT", L"RANGE",    L"LINE",      L"SPLINE",       L"POINT",       L"POINT_LINE",
               L"PICTURES", L"BARCHART", L"SQUARE",    L"STICK",        L"POINT_STICK", L"XMARK",
               L"XLINE",    L"XTEXT",    L"SECTION",   L"PROF_OBJECTS", L"SLOPE",       L"KM",
               L"BRIDGES",  L"TUNNELS",  L"CROSSINGS", L"BUTTSTRAP",    L"LONG_RAILS"},
      names{L"Константа",
            L"Диапазон",
            L"Линия",
            L"Сплайн",
            L"Точки",
            L"Точки соединенные линиями",
            L"Изображения",
            L"Гистограмма",
            L"Прямоугольная область",
            L"Вертикальные линии",
            L"Вертикальные линии с точками",
            L"Метки",
            L"Границы",
            L"Текст на оси X",
            L"Участки",
            L"Объекты на профиле",
            L"Уклоны",
            L"Значки километров",
            L"Мосты",
            L"Тоннели",
            L"Переезды",
            L"Накладки",
            L"Плети бесстыкового пути"}
{
}

// Searches from the start and returns a reference into the table, or to the fallback, so the
// result is valid as long as the table.
const std::wstring& VElementTypeNames::GetName(const std::wstring& keyword) const
{
    for (std::size_t i = 0; i < keywords.size(); ++i)
        if (keywords[i] == keyword)
            return names[i];
    return fallback;
}

// The reverse of GetName. It leads back to the same keyword because no display name occurs twice;
// a repeated one would always give the first keyword.
const std::wstring& VElementTypeNames::GetKeyword(const std::wstring& name) const
{
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return keywords[i];
    return fallback;
}

// Built on the first call and kept until the program ends, so references from its lookups can be
// held.
const VElementTypeNames& ElementTypeNames()
{
    static const VElementTypeNames table;
    return table;
}

// clang-format off
wxBEGIN_EVENT_TABLE(VGraphicsTree, wxTreeCtrl)
    EVT_MENU(VGraphicsTree::AddAreaCommand, VGraphicsTree::OnCommand)
    EVT_MENU(VGraphicsTree::AddEmptyAreasCommand, VGraphicsTree::OnCommand)
    EVT_MENU(VGraphicsTree::DeleteAreaCommand, VGraphicsTree::OnCommand)
    EVT_MENU(VGraphicsTree::DeleteAllAreasCommand, VGraphicsTree::OnCommand)
    EVT_MENU(VGraphicsTree::AddGraphCommand, VGraphicsTree::OnCommand)
    EVT_MENU(VGraphicsTree::DeleteGraphCommand, VGraphicsTree::OnCommand)
    EVT_RIGHT_DOWN(VGraphicsTree::OnRightDown)
    EVT_KEY_DOWN(VGraphicsTree::OnKeyDown)
wxEND_EVENT_TABLE()
