/*
 * Lays out captioned value boxes in a grid and writes the latest ride values into them. The
 * constructor makes the boxes and keeps them in one array indexed by the Box enum, so that
 * ShowValues and Clear find a box by its enum name and not by its place on the screen. Within a
 * box a value is found by its position alone: the order of the captions given in the constructor
 * must be the order of the values written in ShowValues. A value that is skipped leaves the
 * earlier text standing until Clear.
 */
#include "kesp/ui/VKespParamInfoPanel.h"

#include <initializer_list>
#include <string>
#include <vector>

#include <wx/gbsizer.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include "grlib/drawing/VScreenBox.h"
#include "kesp/chain/VKespLiveValues.h"
#include "kesp/ui/KespScreenBoxes.h"
#include "kesp/ui/VKespListCtrl.h"

namespace
{
const int Flags = wxEXPAND | wxALL;

// Writes the values to the positions 0, 1, 2 and on, all with the same number of decimals. Fewer
// values than the box has captions leave the remaining positions untouched, which ShowValues uses
// where one box needs two formats. The braces take float and double variables; an integer variable
// would be a narrowing conversion and not compile.
void ShowFixed(VScreenBox& box, std::initializer_list<double> values, int decimals)
{
    std::size_t index = 0;
    for (double value : values)
        box.SetValue(index++, FixedText(value, decimals));
}

// A gap is shown only when measured (0 or more), a rail length only when above 0; otherwise the box keeps its text.
void ShowWhen(VScreenBox& box, std::size_t index, double value, bool shown, int decimals)
{
    // With the gap condition, 0 is written but -1 leaves the last measured gap on the screen; with
    // the rail-length condition, 0 too leaves the last length.
    if (shown)
        box.SetValue(index, FixedText(value, decimals));
}
} // namespace

// The grid has three rows and nine columns. Two boxes at the right span the rows 0 and 1, and the
// profile group covers the columns 3 to 6 of the rows 1 and 2. A new box must go to a free cell,
// because the sizer does not accept overlapping items.
VKespParamInfoPanel::VKespParamInfoPanel(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER)
{
    const std::vector<std::wstring> leftRight{L"левая", L"правая"};
    const std::vector<std::wstring> leftRightM{L"левый", L"правый"};
    auto* grid = new wxGridBagSizer(1, 1);
    // Registers the box under its enum value and places it in one step, so a box cannot be on the
    // screen without being reachable in the array.
    const auto place = [&](Box box, VScreenBox* made, int row, int column, int rows = 1, int columns = 1)
    {
        boxes[box] = made;
        grid->Add(made, wxGBPosition(row, column), wxGBSpan(rows, columns), Flags, 1);
    };
    place(Dpp, MakeValueBox(this, L"ДПП", {L"код дпп", L"пр. путь", L"сист.коорд"}, 80), 0, 0);
    place(Pits, MakeValueBox(this, L"Просадки", leftRight, 60), 0, 1);
    place(Richs, MakeValueBox(this, L"Рихтовки", leftRight, 60), 0, 2);
    place(Temperature, MakeValueBox(this, L"Температура", leftRight, 60), 0, 3);
    place(Wear, MakeValueBox(this, L"Износы", leftRightM, 60), 0, 4);
    place(GapOptical, MakeValueBox(this, L"Зазор опт.", leftRightM, 60), 0, 5);
    place(GapMagnetic, MakeValueBox(this, L"Зазор магн.", leftRightM, 60), 0, 6);
    // Left and right alternate within each length, so the array shown here must run left 0.2,
    // right 0.2, left 0.7 and so on.
    place(ShortUnevenness,
          MakeValueBox(this, L"Короткие неровности",
                       {L"левый 0.2м", L"правый 0.2м", L"левый 0.7м", L"правый 0.7м", L"левый 1.5м", L"правый 1.5м"},
                       60),
          0, 7, 2, 1);
    place(AxleBox,
          MakeValueBox(this, L"Ускорения буксы", {L"Лев. X", L"Лев. Y", L"Лев. Z", L"Прав. X", L"Прав. Y", L"Прав. Z"},
                       60),
          0, 8, 2, 1);
    place(Gnss, MakeValueBox(this, L"Коорд. СНС", {L"широта", L"долгота", L"высота"}, 80), 1, 0);
    place(Accelerations, MakeValueBox(this, L"Ускорения", {L"верт", L"гор", L"продол"}, 60), 1, 1);
    place(Gauge, MakeValueBox(this, L"ШК", {L"спереди", L"главная", L"сзади"}, 60), 1, 2);

    auto* profile = new wxStaticBoxSizer(wxHORIZONTAL, this, L"Полный профиль рельса");
    // The boxes of the group are made as children of the static box, not of the panel, as
    // wxWidgets advises for windows inside a static box sizer.
    wxWindow* profileParent = profile->GetStaticBox();
    auto* profileGrid = new wxGridBagSizer(1, 1);
    // The same as the first helper, but for the inner grid of the group; both fill the one array.
    const auto placeProfile = [&](Box box, VScreenBox* made, int row, int column, int columns = 1)
    {
        boxes[box] = made;
        profileGrid->Add(made, wxGBPosition(row, column), wxGBSpan(1, columns), Flags, 1);
    };
    placeProfile(ProfileMain, MakeValueBox(profileParent, L"", {L"шк", L"изн. лев", L"изн. пр"}, 60), 0, 0);
    placeProfile(WearInner, MakeValueBox(profileParent, L"Износ внутр.", leftRightM, 60), 0, 1);
    placeProfile(WearOuter, MakeValueBox(profileParent, L"Износ внешн.", leftRightM, 60), 0, 2);
    placeProfile(WearVertical, MakeValueBox(profileParent, L"Износ верт.", leftRightM, 60), 0, 3);
    placeProfile(Cant, MakeValueBox(profileParent, L"Подуклонка", leftRight, 60), 1, 0);
    placeProfile(Tilt, MakeValueBox(profileParent, L"Наклон", leftRightM, 60), 1, 1);
    placeProfile(Step, MakeValueBox(profileParent, L"Ступенька", {L"левый X", L"прав X", L"левый Y", L"прав Y"}, 60, 2),
                 1, 2, 2);
    profile->Add(profileGrid, 1, wxEXPAND);
    // Spans two rows and four columns, from row 1, column 3, to row 2, column 6; the neighbours
    // below the tall boxes therefore start at column 7.
    grid->Add(profile, wxGBPosition(1, 3), wxGBSpan(2, 4), Flags, 1);

    place(Ins, MakeValueBox(this, L"Коорд. ИНС", {L"широта", L"долгота"}, 80), 2, 0);
    place(LevelSlope, MakeValueBox(this, L"Уровень/Уклон", {L"уровень", L"уклон"}, 60), 2, 1);
    place(RollPitch, MakeValueBox(this, L"Крен/Тангаж", {L"крен", L"тангаж"}, 60), 2, 2);
    place(Plan, MakeValueBox(this, L"План", {L"кривизна", L"курс"}, 60), 2, 7);
    place(RailLength, MakeValueBox(this, L"Длина рельса", leftRight, 60), 2, 8);

    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(grid, 0, Flags, 1);
    SetSizerAndFit(outer);
}

// Overwrites the boxes from one set of values. It needs the boxes of the constructor and keeps no
// copy of the values, so the decimals chosen here decide what precision the operator sees.
void VKespParamInfoPanel::ShowValues(const VKespLiveValues& v)
{
    VScreenBox& dpp = *boxes[Dpp];
    dpp.SetValue(0, std::to_wstring(v.dpp));
    dpp.SetValue(1, FixedText(v.wayPassed, 0));
    dpp.SetValue(2, std::to_wstring(v.systemCoordinate));
    ShowFixed(*boxes[Pits], {v.pitLeft, v.pitRight}, 1);
    ShowFixed(*boxes[Richs], {v.richLeft, v.richRight}, 1);
    ShowFixed(*boxes[Temperature], {v.tempLeft, v.tempRight}, 1);
    ShowFixed(*boxes[Wear], {v.wearLeft, v.wearRight}, 1);
    // Each side is tested by itself: a missing left gap does not hold back a fresh right one.
    ShowWhen(*boxes[GapOptical], 0, v.zazorLeft, v.zazorLeft >= 0, 0);
    ShowWhen(*boxes[GapOptical], 1, v.zazorRight, v.zazorRight >= 0, 0);
    ShowWhen(*boxes[GapMagnetic], 0, v.magZazorLeft, v.magZazorLeft >= 0, 0);
    ShowWhen(*boxes[GapMagnetic], 1, v.magZazorRight, v.magZazorRight >= 0, 0);
    ShowFixed(*boxes[Ins], {v.gyroLatitude, v.gyroLongitude}, 4);
    ShowFixed(*boxes[LevelSlope], {v.level, v.gradient}, 1);
    ShowFixed(*boxes[Plan], {v.curv, v.course}, 1);
    ShowFixed(*boxes[Gnss], {v.gpsLatitude, v.gpsLongitude}, 4);
    // The line before fills only the positions 0 and 1, with four decimals; the altitude goes to
    // position 2 with one.
    boxes[Gnss]->SetValue(2, FixedText(v.gpsAltitude, 1));
    ShowFixed(*boxes[Accelerations], {v.accelerationVertical, v.accelerationHorizontal, v.accelerationLinear}, 1);
    ShowFixed(*boxes[Gauge], {v.widthFront, v.width, v.widthBack}, 1);
    ShowFixed(*boxes[ProfileMain], {v.pprWidth, v.pprWearLeft, v.pprWearRight}, 1);
    ShowFixed(*boxes[WearOuter], {v.pprWearExtLeft, v.pprWearExtRight}, 1);
    ShowFixed(*boxes[WearInner], {v.pprWearIntLeft, v.pprWearIntRight}, 1);
    ShowFixed(*boxes[WearVertical], {v.pprWearVertLeft, v.pprWearVertRight}, 1);
    ShowFixed(*boxes[Cant], {v.pprCantLeft, v.pprCantRight}, 1);
    ShowFixed(*boxes[Tilt], {v.pprTiltLeft, v.pprTiltRight}, 1);
    ShowFixed(*boxes[RollPitch], {v.roll, v.pitch}, 3);
    // The count comes from the array, so it must not exceed the captions of the box, six here; the
    // same holds for the axle-box loop below.
    for (std::size_t index = 0; index < v.shortUnevenness.size(); ++index)
        boxes[ShortUnevenness]->SetValue(index, FixedText(v.shortUnevenness[index], 1));
    ShowWhen(*boxes[RailLength], 0, v.railLengthLeft, v.railLengthLeft > 0, 1);
    ShowWhen(*boxes[RailLength], 1, v.railLengthRight, v.railLengthRight > 0, 1);
    for (std::size_t index = 0; index < v.axleBoxAcceleration.size(); ++index)
        boxes[AxleBox]->SetValue(index, FixedText(v.axleBoxAcceleration[index], 2));
}

void VKespParamInfoPanel::Clear()
{
    // The enum runs from 0 without gaps up to BoxCount, so the loop meets every entry. A new enum
    // value must also be placed in the constructor, or its null pointer is dereferenced here.
    for (int box = 0; box < BoxCount; ++box)
        if (box != RollPitch)
            ClearValues(*boxes[box]);
}
