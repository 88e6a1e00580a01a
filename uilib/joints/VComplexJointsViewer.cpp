/*
 * Answers the list control's requests for cell text, style and image from a row and a column
 * number, with the row used directly as the joint's index. The constructor lays out the columns,
 * and the text and style callbacks turn a column number back into a thread and one of its cells by
 * the same arithmetic, so a column added or moved has to change in all of them. The styles are
 * built once in the constructor and only pointed to afterwards.
 */
#include "uilib/joints/VComplexJointsViewer.h"

#include <cmath>

#include <wx/artprov.h>

#include "baselib/settings/DeveloperSettings.h"
#include "baselib/strlib/VTextFileWriter.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/joints/VComplexJoint.h"
#include "calclib/overstep/VOverstepAnalysis.h"
#include "uilib/common/VThemeColours.h"

namespace
{
// The columns of one thread after the coordinate: gap, restriction, camera, insulated, excluded.
constexpr long SIDE_COLUMNS = 5;
// Column 0 is the coordinate, 1 to 5 the left thread, 6 to 10 the right one, so this is 1 + 2 * 5
// = 11.
constexpr long DPP_COLUMN = 1 + 2 * SIDE_COLUMNS;
constexpr std::int32_t INSULATED_JOINT = 1;

// The order matters: the evaluation is asked for only once the side is known to have a mark and
// not to be excluded.
bool Restricting(const VComplexJoint& joint, std::int32_t side)
{
    return joint.HasMark(side) && !joint.IsGapExcluded(side) && joint.GetGapEvaluation(side).HasRestriction();
}

bool Insulated(const VComplexJoint& joint, std::int32_t side)
{
    return joint.HasSide(side) && joint.GetSide(side).jointKind == INSULATED_JOINT;
}
} // namespace

VComplexJointsViewer::VComplexJointsViewer(wxWindow* parent, wxWindowID id, std::shared_ptr<VDataSet> ride)
    : wxListCtrl(parent, id, wxDefaultPosition, wxDefaultSize,
                 wxLC_REPORT | wxLC_VIRTUAL | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES),
      ride(std::move(ride)), images(16, 16)
{
    const VThemeColours colours(this);
    excluded.SetTextColour(colours.GetColour(0));
    restricting.SetBackgroundColour(wxTheColourDatabase->Find("grey"));
    overstep.SetBackgroundColour(IsDarkColourMode() ? wxColour(92, 0, 0) : wxColour(255, 192, 192));
    excludedOverstep.SetBackgroundColour(wxTheColourDatabase->Find(IsDarkColourMode() ? "dim grey" : "light grey"));
    wxFont bold = GetFont();
    bold.SetWeight(wxFONTWEIGHT_BOLD);
    insulated.SetFont(bold);
    images.Add(wxArtProvider::GetBitmap(wxART_TICK_MARK, wxART_LIST, wxSize(16, 16)));
    SetImageList(&images, wxIMAGE_LIST_SMALL);

    const auto add = [this](const char* header, wxListColumnFormat format)
    {
        const long column = AppendColumn(wxString::FromUTF8(header), format);
        SetColumnWidth(column, wxLIST_AUTOSIZE_USEHEADER);
    };
    add("Координата", wxLIST_FORMAT_CENTRE);
    for (const char* gap : {"Лв заз", "Пр заз"})
    {
        add(gap, wxLIST_FORMAT_RIGHT);
        add("Огр скр", wxLIST_FORMAT_RIGHT);
        add("Кам", wxLIST_FORMAT_LEFT);
        add("И/с", wxLIST_FORMAT_LEFT);
        add("Иск", wxLIST_FORMAT_LEFT);
    }
    // Appended last so that its index equals DPP_COLUMN; without it the list has 11 columns and
    // the count check in OnGetItemText fails.
    if (DEVELOPER_MODE::Instance().GetValue())
        add("ДПП", wxLIST_FORMAT_RIGHT);
    Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent&) {});
}

const VComplexJoint& VComplexJointsViewer::Joint(long item) const
{
    return ride->GetComplexJointList().GetJoint(static_cast<std::size_t>(item));
}

wxString VComplexJointsViewer::OnGetItemText(long item, long column) const
{
    const VComplexJoint& joint = Joint(item);
    if (column == 0)
        return wxString::Format("%i:%.0f", joint.GetWayCoord().km, std::round(joint.GetWayCoord().m));
    // For column 8, side is 1 and (8 - 1) % 5 = 2, the camera cell of the right thread.
    if (column >= 1 && column < DPP_COLUMN)
        return SideText(joint, column <= SIDE_COLUMNS ? -1 : 1, (column - 1) % SIDE_COLUMNS);
    if (column == DPP_COLUMN && GetColumnCount() > DPP_COLUMN)
        return wxString::Format("%u", joint.GetDpp());
    return wxString();
}

wxString VComplexJointsViewer::SideText(const VComplexJoint& joint, std::int32_t side, long column) const
{
    switch (column)
    {
    case 0:
        // Halves are rounded up before formatting, because "%.0f" alone may round them to even:
        // 12.5 gives 13 here, not 12.
        return joint.HasSide(side) ? wxString::Format("%.0f", std::floor(joint.GetMeasuredGap(side) + 0.5))
                                   : wxString();
    case 1:
        return Restricting(joint, side) ? wxString(joint.GetGapEvaluation(side).GetRestrictionSpeeds().ToLongText())
                                        : wxString();
    case 2:
        return wxString(CheckMarkText(joint.HasPicture(side)));
    case 3:
        return wxString(CheckMarkText(Insulated(joint, side)));
    default:
        return joint.IsGapExcluded(side) ? wxString(L"\u2715") : wxString();
    }
}

wxItemAttr* VComplexJointsViewer::SideAttr(const VComplexJoint& joint, std::int32_t side) const
{
    // Tested first, as a restricting gap also has a mark and would otherwise get the plain
    // overstep colour. Excluded gaps never match here and fall to the cases below.
    if (Restricting(joint, side))
        return &restricting;
    if (joint.HasMark(side))
        return joint.IsGapExcluded(side) ? &excludedOverstep : &overstep;
    return joint.IsGapExcluded(side) ? &excluded : &plain;
}

// The control does not take ownership of the returned pointer, so it must point to a member, never
// to a local attribute.
wxItemAttr* VComplexJointsViewer::OnGetItemColumnAttr(long item, long column) const
{
    const VComplexJoint& joint = Joint(item);
    if (column == 0)
        return Insulated(joint, -1) || Insulated(joint, 1) ? &insulated : &plain;
    if (column >= 1 && column < DPP_COLUMN)
        return SideAttr(joint, column <= SIDE_COLUMNS ? -1 : 1);
    return &plain;
}

// An override is needed because an image list is set: the base implementation asserts for column 0
// in that case. The marks are drawn as text.
int VComplexJointsViewer::OnGetItemColumnImage(long, long) const
{
    return -1;
}
