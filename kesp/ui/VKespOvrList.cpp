/*
 * Shows track oversteps as rows of a list and opens undercarriage camera images for a chosen row.
 * Each row index is shared between the visible list, the store of overstep pointers and
 * selectedRow, so adding, replacing, removing and clearing have to change them together. An
 * overstep gets a row only if its indication level does not exceed the configured limit, and the
 * same test can later take the row away. Image requests copy what they need out of the overstep,
 * load the sources through the fetch object and open a modal dialog from its completion callback.
 */
#include "kesp/ui/VKespOvrList.h"

#include <boost/format.hpp>

#include <wx/msgdlg.h>

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/WriteLog.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/joints/VImageSourcePPR.h"
#include "calclib/overstep/OverstepText.h"
#include "kesp/acquisition/VKespConfig.h"
#include "kesp/ui/VDualImageViewDialog.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/VImageViewDialog.h"

VKespOvrList::VKespOvrList(wxWindow* parent, wxWindowID id) : VKespListCtrl(parent, id)
{
    // The order is fixed by ShowOverstep and ReplaceOverstep, which address cells by number: 0 is
    // the kilometre and 1 to 9 follow the texts array. A column inserted here needs a matching
    // entry there. The widths add up to 740, below the minimum width of 790.
    AddColumns({{"км", wxLIST_FORMAT_RIGHT, 50},
                {"м", wxLIST_FORMAT_RIGHT, 50},
                {"тип", wxLIST_FORMAT_LEFT, 80},
                {"разм", wxLIST_FORMAT_RIGHT, 50},
                {"длина", wxLIST_FORMAT_RIGHT, 65},
                {"ст", wxLIST_FORMAT_RIGHT, 35},
                {"баллы", wxLIST_FORMAT_RIGHT, 50},
                {"приказ", wxLIST_FORMAT_RIGHT, 105},
                {"огр", wxLIST_FORMAT_RIGHT, 105},
                {"примечания", wxLIST_FORMAT_LEFT, 150}});
    SetMinSize(wxSize(790, -1));
}

// Gives 0 for the most important oversteps up to 5 for the rest. The tests run from strict to
// loose and the first match wins, so a type 21 overstep with a restriction gets 0, not 1. With a
// limit of 2, third degree oversteps are shown, while a plain second degree one, at level 4, is
// not.
int VKespOvrList::GetIndicationLevel(const VBasicOverstep& overstep)
{
    // The express estimate has no degrees: it is shown as soon as it is found.
    const int group = overstep.GetGroup();
    if (group == OVERSTEP_GROUP_EXPRESS_GAUGE || group == OVERSTEP_GROUP_EXPRESS_OTHER)
        return 0;
    const std::size_t degree = overstep.GetDegree();
    const int type = overstep.GetTypeCode();
    if (degree == 4 || overstep.HasRestriction() || type == 29 || type == 30 || type == 44 || type == 45)
        return 0;
    if ((degree == 3 && overstep.IsCloseToUpper()) || type == 21 || type == 22)
        return 1;
    if (degree == 3)
        return 2;
    if (degree == 2 && overstep.IsCloseToUpper())
        return 3;
    if (degree == 2)
        return 4;
    return 5;
}

void VKespOvrList::AddOverstep(const VBasicOverstepPtr& overstep)
{
    if (GetIndicationLevel(*overstep) > GetKespConfig().IndicateOvrs.value)
        return;
    const VWayCoord& position = overstep->GetWayCoord();
    const long row = AppendRow(std::to_wstring(position.km), position.km);
    // A negative row means nothing was appended, so the store must stay untouched to keep its
    // indexes in step with the list.
    if (row < 0)
        return;
    store.Add(row, overstep);
    ShowOverstep(row, *overstep);
    ScrollToNewRow(row);
}

// Returns whether the shown overstep had a row, not whether a row is still there afterwards. When
// it had none, the new overstep is not added.
bool VKespOvrList::ReplaceOverstep(const VBasicOverstepPtr& shown, const VBasicOverstepPtr& overstep)
{
    const long row = store.RowOf(shown);
    if (row < 0)
        return false;
    // An empty pointer asks for removal. A replacement whose level is now above the limit is
    // treated the same way.
    if (!overstep || GetIndicationLevel(*overstep) > GetKespConfig().IndicateOvrs.value)
    {
        store.Remove(row);
        RemoveRow(row);
        // Rows below the removed one move up, so the selection has to follow its overstep: with
        // row 5 selected, removing row 3 leaves 4 selected, and removing row 5 leaves no selection
        // (-1).
        if (selectedRow == row)
            selectedRow = -1;
        else if (selectedRow > row)
            --selectedRow;
        return true;
    }
    *store.Find(row) = overstep;
    // ShowOverstep starts at column 1, so the kilometre is rewritten here.
    SetCell(row, 0, wxString(std::to_wstring(overstep->GetWayCoord().km)));
    ShowOverstep(row, *overstep);
    return true;
}

void VKespOvrList::ShowOverstep(long row, const VBasicOverstep& overstep)
{
    // The ordinary row colour goes first because the role colours below override it. A restriction
    // outranks the degree: a fourth degree overstep with a restriction gets the error colour,
    // without one the warning colour.
    ColourRow(row);
    if (overstep.HasRestriction())
        SetRowColour(row, GetColours().GetColour(RoleError));
    else if (overstep.GetDegree() == 4 || overstep.GetDegree() == 3)
        SetRowColour(row, GetColours().GetColour(RoleWarning));
    const int type = overstep.GetTypeCode();
    std::wstring length = overstep.GetLengthText();
    if (type == 9 || type == 1 || type == 2)
        length += L" (" + overstep.GetAmountText() + L")";
    // Entry order is column order, beginning with column 1. Cells without a value still need an
    // entry, hence the dash and the empty string, or the later texts would shift left.
    const std::wstring texts[] = {
        FixedText(overstep.GetWayCoord().m, 0),
        overstep.GetTypeText(),
        overstep.GetValueText(),
        length,
        overstep.GetDegreeText(),
        IsInstructionCP617() ? std::wstring(L"-") : overstep.GetPenaltyText(),
        overstep.GetSpeeds().ToText(),
        overstep.IsExcluded() ? std::wstring() : overstep.GetRestrictionSpeedsText(),
        overstep.GetCommentText(),
    };
    int column = 1;
    for (const std::wstring& text : texts)
        SetCell(row, column++, wxString(text));
}

bool VKespOvrList::Select(long row)
{
    // A row with no stored overstep clears the previous selection instead of keeping it.
    selectedRow = store.Find(row) != nullptr ? row : -1;
    return selectedRow >= 0;
}

VBasicOverstepPtr VKespOvrList::GetOverstep(long row) const
{
    const VBasicOverstepPtr* found = store.Find(row);
    return found != nullptr ? *found : VBasicOverstepPtr();
}

void VKespOvrList::Clear()
{
    ClearRows();
    store.Clear();
    selectedRow = -1;
}

namespace
{
// The kesp lists hold their oversteps by boost pointers, the image sources take standard ones.
std::shared_ptr<const VBasicOverstep> SharedOverstep(const VBasicOverstepPtr& overstep)
{
    // The deleter frees nothing itself. Its captured copy of the boost pointer keeps the overstep
    // alive for as long as the standard pointer's control block exists.
    return std::shared_ptr<const VBasicOverstep>(overstep.get(), [keep = overstep](const VBasicOverstep*) {});
}

std::shared_ptr<VImageSource> MakeProfileSource(const VBasicOverstepPtr& overstep)
{
    const std::wstring failure = L"Ошибка при получении изображения подвагонной камеры.";
    try
    {
        // The source bound to an overstep reads nothing of a ride.
        return std::make_shared<VImageSourcePPR>(std::make_shared<VDataSet>(), 0, SharedOverstep(overstep));
    }
    catch (...)
    {
        // Composing the detailed message can itself throw, in which case the fixed text is logged
        // instead.
        try
        {
            WriteLog(LogLevelError, failure + L" " + CurrentErrorText(VErrorText::FullText));
        }
        catch (...)
        {
            WriteLog(LogLevelError, L"Ошибка при получении изображения подвагонной камеры");
        }
    }
    // A failed load ends as a null source, not an exception, so the completion callback sees no
    // error from it and still opens the dialog.
    return nullptr;
}
} // namespace

// True means the request was handed to the fetch object, not that images were obtained; load
// failures surface later.
bool VKespOvrList::ShowOverstepImages(int kind, long row)
{
    const VBasicOverstepPtr overstep = GetOverstep(row);
    if (!overstep)
    {
        wxMessageBox(wxString::FromUTF8("Неверный индекс отступления"), wxString::FromUTF8("Отступление"),
                     wxOK | wxCENTRE, this);
        return false;
    }
    const std::wstring description = overstep->GetDescription();
    // A missing direction or orientation is only logged, and the request goes on with the zero
    // value.
    if (overstep->GetMovementDirection() == 0)
        VLogStream(LogLevelError) << L"Для отступления " << description << L" не указано направление движения";
    if (overstep->GetCarOrientation() == 0)
        VLogStream(LogLevelError) << L"Для отступления " << description << L" не указана ориентация вагона";
    const std::wstring title = L"Отступление: " + description;
    if (kind == ProfileImage)
    {
        // The outer pointer is a result slot shared by both callbacks: the first fills it, the
        // second reads it after this method's locals may be gone.
        auto source = std::make_shared<std::shared_ptr<VImageSource>>();
        GetFetch().Run([source, overstep] { *source = MakeProfileSource(overstep); },
                       [this, source, title](std::exception_ptr error)
                       {
                           if (!ShowRaised(error, this))
                               return;
                           VImageViewDialog dialog(this, *source, false, false, title);
                           dialog.ShowModal();
                       });
        return true;
    }
    // Plain values are read out here so that the loading callback does not need the overstep.
    const std::int32_t direction = overstep->GetMovementDirection();
    const std::int32_t orientation = overstep->GetCarOrientation();
    const std::uint32_t dpp = overstep->GetDpp();
    const std::vector<std::wstring> lines{
        (boost::wformat(L"Дата: %1% Направление: %2% Путь: %3% %4% км %5% м") % overstep->GetTimeText() %
         overstep->GetDirectionCode() % overstep->GetWayName() % overstep->GetKmText() % overstep->GetMeterText())
            .str(),
        (boost::wformat(L"%1% %2% мм %3% Уст: %4% Огр: %5%") % overstep->GetTypeText() % overstep->GetValueText() %
         overstep->GetNoteText() % overstep->GetSpeedsText() % overstep->GetRestrictionSpeedsText())
            .str()};
    auto sources = std::make_shared<VImageSourcePair>();
    GetFetch().Run(
        [sources, direction, orientation, dpp]
        {
            const wchar_t* failure = L"Ошибка при получении изображения подвагонной камеры.";
            const wchar_t* failureWithoutMessage = L"Ошибка при получении изображения подвагонной камеры";
            // The right camera is asked only when the left one answered.
            sources->first = MakeCameraSource(direction, orientation, -1, dpp, failure, failureWithoutMessage);
            if (sources->first)
                sources->second = MakeCameraSource(direction, orientation, 1, dpp, failure, failureWithoutMessage);
        },
        [this, sources, lines, title](std::exception_ptr error)
        {
            if (!ShowRaised(error, this))
                return;
            VDualImageViewDialog dialog(this, sources->first, sources->second, lines, lines, title);
            dialog.ShowModal();
        });
    return true;
}
