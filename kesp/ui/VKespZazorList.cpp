/*
 * Pairs the gaps of the two rails into list rows and shows the camera pictures of a chosen row.
 * AddGap either completes the open row or has AddGapRow append a new one, which then becomes the
 * open row. The store holds the gap behind each list row, so rows, store and open mark have to
 * change together.
 */
#include "kesp/ui/VKespZazorList.h"

#include <cmath>
#include <iomanip>
#include <sstream>

#include <wx/msgdlg.h>

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "kesp/ui/VDualImageViewDialog.h"
#include "uilib/common/ErrorBoxes.h"

VKespZazorList::VKespZazorList(wxWindow* parent, wxWindowID id) : VKespListCtrl(parent, id)
{
    AddColumns({{"км", wxLIST_FORMAT_RIGHT, 50},
                {"м", wxLIST_FORMAT_RIGHT, 50},
                {"левый (мм)", wxLIST_FORMAT_RIGHT, 100},
                {"правый (мм)", wxLIST_FORMAT_RIGHT, 120},
                {"шаг (м)", wxLIST_FORMAT_RIGHT, 100},
                {"ДПП", wxLIST_FORMAT_RIGHT, 100}});
    Bind(wxEVT_LIST_ITEM_ACTIVATED, &VKespZazorList::ShowGapImages, this);
}

void VKespZazorList::AddGap(const VKespGapRecord& record)
{
    if (record.side != -1 && record.side != 1)
        return;
    const int column = record.side < 0 ? 2 : 3;
    if (open)
    {
        // Found without a check because the mark is set only after the row was stored, and Clear
        // resets it along with the store.
        VKespGapRow* last = store.Find(*open);
        float& side = record.side < 0 ? last->left : last->right;
        // A negative value marks the free side. With a left gap at 100.0 m open, a right gap at
        // 100.8 m joins it; a right gap at 101.2 m, or another left one at 100.5 m, starts a new
        // row.
        if (std::fabs(record.coord - last->coord) <= PairDistance && side < 0)
        {
            side = record.value;
            SetCell(*open, column, wxString(FixedText(record.value, 0)));
            // The pair is complete, so the next gap starts a row however near it is.
            open.reset();
            return;
        }
    }
    VKespGapRow gap;
    (record.side < 0 ? gap.left : gap.right) = record.value;
    // Place, dpp and orientation come from the first gap of the row; a gap that joins later adds
    // only its value.
    gap.position = record.wayCoord;
    gap.coord = record.coord;
    gap.dpp = static_cast<std::uint32_t>(record.dpp);
    gap.moveDirection = record.moveDirection;
    gap.carOrientation = record.carOrientation;
    AddGapRow(gap);
}

void VKespZazorList::AddGapRow(const VKespGapRow& gap)
{
    // Read before the new gap is stored, since afterwards the last element would be the gap itself
    // and the step 0.
    const double previous = store.IsEmpty() ? gap.coord : store.Back().coord;
    const bool first = store.IsEmpty();
    const long row = AppendRow(std::to_wstring(gap.position.km), gap.position.km);
    // A refused row is not stored either, and the open mark stays on the earlier row.
    if (row < 0)
        return;
    store.Add(row, gap);
    open = row;
    SetCell(row, 1, wxString(FixedText(gap.position.m, 0)));
    // Zero is a measured value and is printed; only a negative one leaves the cell blank.
    if (gap.left >= 0)
        SetCell(row, 2, wxString(FixedText(gap.left, 0)));
    if (gap.right >= 0)
        SetCell(row, 3, wxString(FixedText(gap.right, 0)));
    // The step to the previous row, positive in either direction of travel. The first row has no
    // predecessor and keeps the cell blank.
    if (!first)
        SetCell(row, 4, wxString(FixedText(std::fabs(gap.coord - previous), 0)));
    SetCell(row, 5, wxString(std::to_wstring(gap.dpp)));
    ColourRow(row);
    ScrollToNewRow(row);
}

void VKespZazorList::Clear()
{
    ClearRows();
    store.Clear();
    open.reset();
}

std::wstring VKespZazorList::GetGapTitle(const VKespGapRow& gap)
{
    std::wstring title = KmPosText(gap.position) + L": ";
    if (gap.left >= 0)
        title += L"левый " + std::to_wstring(static_cast<long long>(gap.left)) + L" мм";
    if (gap.left >= 0 && gap.right >= 0)
        title += L"; ";
    if (gap.right >= 0)
        title += L"правый " + std::to_wstring(static_cast<long long>(gap.right)) + L" мм";
    return title;
}

namespace
{
// A gap value as a float in the stream's default notation.
std::wstring GapText(float value)
{
    std::wostringstream text;
    text << value;
    return text.str();
}
} // namespace

void VKespZazorList::ShowGapImages(wxListEvent&)
{
    // Takes the first selected row, not the one named by the event. A separator has no gap in the
    // store and ends in the message.
    const long row = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    const VKespGapRow* gap = row >= 0 ? store.Find(row) : nullptr;
    if (gap == nullptr)
    {
        wxMessageBox(wxString::FromUTF8("Неверный индекс зазора"), wxString::FromUTF8("Отступление"), wxOK | wxCENTRE,
                     this);
        return;
    }
    std::wostringstream place;
    place << std::fixed << std::setprecision(2) << gap->coord;
    // A missing direction or orientation is only logged; the pictures are still requested with the
    // zero.
    if (gap->moveDirection == 0)
        VLogStream(LogLevelError) << L"Для зазора в точке " << place.str() << L" не указано направление движения";
    if (gap->carOrientation == 0)
        VLogStream(LogLevelError) << L"Для зазора в точке " << place.str() << L" не указана ориентация вагона";
    // A copy, because the list may be cleared or grow while the cameras are being asked, and the
    // pointer into the store would not outlast that.
    const VKespGapRow shown = *gap;
    const std::wstring position = KmPosText(shown.position);
    std::vector<std::wstring> leftLines{L"Зазор: " + GapText(shown.left) + L" мм", L"Левая нить. " + position};
    std::vector<std::wstring> rightLines{L"Зазор: " + GapText(shown.right) + L" мм", L"Правая нить. " + position};
    wxWindow* owner = GetParent() != nullptr && GetParent()->GetParent() != nullptr ? GetParent()->GetParent() : this;
    // Filled by the first function and read by the second; shared ownership keeps the pair alive
    // until both are done.
    auto sources = std::make_shared<VImageSourcePair>();
    GetFetch().Run(
        [sources, shown]
        {
            sources->first = MakeCameraSource(shown.moveDirection, shown.carOrientation, -1, shown.dpp,
                                              L"Ошибка при получении изображения подвагонной камеры (левая нить).",
                                              L"Ошибка при получении изображения подвагонной камеры (левая нить).");
            sources->second = MakeCameraSource(shown.moveDirection, shown.carOrientation, 1, shown.dpp,
                                               L"Ошибка при получении изображения подвагонной камеры (правая нить).",
                                               L"Ошибка при получении изображения подвагонной камеры (правая нить).");
        },
        [owner, sources, leftLines, rightLines, title = L"Зазор: " + GetGapTitle(shown)](std::exception_ptr error)
        {
            // After an error the sources may be unfilled, so no picture dialog is opened.
            if (!ShowRaised(error, owner))
                return;
            VDualImageViewDialog dialog(owner, sources->first, sources->second, leftLines, rightLines, title);
            dialog.ShowModal();
        });
}
