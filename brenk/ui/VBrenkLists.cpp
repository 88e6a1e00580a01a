/*
 * Builds the table pages and the free query window over the session's database and transaction,
 * and gives the commands their reloads and current rows. Grids are found by their Russian names,
 * so the names here must match those of the pages. Status texts flow from the pages to the frame,
 * while the query window's callback leads back to a reload of the root grids.
 */
#include "brenk/ui/VBrenkLists.h"

#include <array>
#include <optional>
#include <string>

#include <wx/frame.h>

#include "brenk/maintenance/AprCurveCommands.h"
#include "brenk/pages/VTablePages.h"
#include "brenk/ui/VBrenkSession.h"
#include "brenk/ui/VQueryWindow.h"
#include "uilib/dbgrid/VDBGrid.h"

namespace
{
bool HasCurrentRow(const VDBGrid& grid)
{
    // The index must be neither negative nor past the end: with 3 rows 0 to 2 pass, with none
    // nothing does.
    return grid.GetCurrentRow() >= 0 && grid.GetCurrentRow() < grid.GetNumberRows();
}

std::optional<std::wstring> CurrentCode(const VDBGrid& grid)
{
    if (!HasCurrentRow(grid))
        return std::nullopt;
    return grid.GetCurrentRowValue(0);
}
} // namespace

VBrenkLists::VBrenkLists(wxFrame& frame, wxAuiManager& paneManager, const VBrenkSession& session)
    : pages(std::make_unique<VTablePages>(&frame, paneManager, session.GetDatabase(), session.GetTransaction()))
{
    pages->SetStatusListener(
        [&frame](const std::array<std::wstring, 2>& texts)
        {
            frame.SetStatusText(wxString(texts[0]), 0);
            frame.SetStatusText(wxString(texts[1]), 1);
        });
    // What a free query changed shows in the pages at once, uncommitted.
    queryWindow =
        new VQueryWindow(session.GetDatabase(), session.GetTransaction(), &frame, [this] { ReloadRootGrids(); });
}

VBrenkLists::~VBrenkLists() = default;

void VBrenkLists::ReloadRootGrids()
{
    Reload({L"Дороги", L"Направления", L"Станции"});
}

void VBrenkLists::Reload(std::initializer_list<const wchar_t*> grids)
{
    for (const wchar_t* name : grids)
        pages->Grid(name)->Reload();
}

VCurveSelection VBrenkLists::CurrentCurveSelection() const
{
    // Direction, way and period are read independently, so a grid without a current row does not
    // stop the others.
    VCurveSelection selection;
    selection.directionCode = CurrentCode(*pages->Grid(L"Направления"));
    selection.wayCode = CurrentCode(*pages->Grid(L"Главные пути"));
    const VDBGrid& periods = *pages->Grid(CurvesVelta);
    if (HasCurrentRow(periods))
        selection.period = VCurvePeriodRow{periods.GetCurrentRowValue(0), periods.GetCurrentRowValue(1)};
    return selection;
}
