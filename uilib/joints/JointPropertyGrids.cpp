/*
 * Builds the property grids that show a ride's joints and write the user's edits back, and a small
 * dialog that asks for one code. In the defects grid two tables of member pointers do all the
 * routing: the same entries create the properties, fill them when a joint is shown and find the
 * field to write when one changes, with the property name as the link. Both grids hold the shared
 * ride and a joint index, and look the joint up again at each use instead of keeping a reference.
 * ShowJoint has to come first, because the index starts at the largest 64-bit value, for which
 * edits are ignored.
 */
#include "uilib/joints/JointPropertyGrids.h"

#include <sstream>

#include <wx/button.h>
#include <wx/sizer.h>

#include "calclib/dataset/VDataSet.h"
#include "calclib/joints/VComplexJoint.h"
#include "calclib/overstep/VOverstepAnalysis.h"
#include "uilib/common/LabelledButton.h"

namespace
{
// The defects of one thread: key, label, table (none for a count) and the field of the evaluation record.
struct VDefectProperty
{
    // Becomes the property name in the grid and is compared again in OnChanged, so it must be
    // unique across both tables of this file.
    const wchar_t* key;
    const wchar_t* label;
    // Decides the editor: a table gives a choice of its texts, nullptr a plain integer field.
    const VJointValueTable* table;
    // A pointer to member, so that one loop can read or write whichever field the entry names in
    // any record.
    std::int32_t VJointDefects::*field;
};

// The order here is the order on screen. A new defect needs just an entry in this list, since
// creating, showing and storing all run over it.
const VDefectProperty DefectProperties[] = {
    {L"broken_bootstraps", L"Дефектные рельсовые накладки", &JointBarDefectValues, &VJointDefects::broken_bootstraps},
    {L"lost_bolts", L"Отсутствие стыковых болтов", &MissingBoltValues, &VJointDefects::lost_bolts},
    {L"ballast_splash", L"Выплеск балласта", &BallastSplashValues, &VJointDefects::ballast_splash},
    {L"lost_bond", L"К-во отсут. или негодных эл-тов скрепления", nullptr, &VJointDefects::lost_bond},
    {L"lost_lining", L"К-во отсут. или негодных подкладок", nullptr, &VJointDefects::lost_lining},
    {L"bad_joints", L"К-во негодных шпал в зоне стыка", nullptr, &VJointDefects::bad_joints},
    {L"rotated_joints", L"Наличие развернутых шпал в стыке", &TurnedSleeperValues, &VJointDefects::rotated_joints},
    {L"insuff_excess_ballast", L"Недостаточное/избыточное к-во балласта", &BallastAmountValues,
     &VJointDefects::insuff_excess_ballast},
    {L"snow_joint", L"Не вскрытый от снега стык", &DefectPresenceValues, &VJointDefects::snow_joint},
    {L"deformed_head", L"Смятие головки рельса", &DefectPresenceValues, &VJointDefects::deformed_head},
    {L"diff_elasticity", L"Разноупругость основания", &DefectPresenceValues, &VJointDefects::diff_elasticity},
};

// The kinds of one thread: key, label, table and the field of the thread's own record.
struct VKindProperty
{
    const wchar_t* key;
    const wchar_t* label;
    const VJointValueTable* table;
    // Belongs to the record from GetSide, whereas the defects above live in the one from
    // GetSideResult.
    std::int32_t VJointSide::*field;
};

const VKindProperty KindProperties[] = {
    {L"gap_type", L"Тип стыка", &JointKindValues, &VJointSide::jointKind},
    {L"overlay_type", L"Тип накладки", &JointBarKindValues, &VJointSide::jointBarKind},
    {L"brace_type", L"Тип скрепления", &FasteningKindValues, &VJointSide::fasteningKind},
};

std::int32_t ValueOf(const wxPGProperty* property)
{
    // For a choice this is the code of the chosen entry, not its position in the list, so it can
    // be stored as it is.
    return static_cast<std::int32_t>(property->GetValue().GetLong());
}

std::wstring StepText(float step)
{
    // Any negative step means there is no value to show, while a step of 0 is a real one and gives
    // "0". A step of 2.5 keeps its fraction.
    if (step < 0)
        return L"-";
    std::wostringstream text;
    text << step;
    return text.str();
}

std::wstring Prefix(std::int32_t side)
{
    // Threads are coded -1 for left and 1 for right. The prefix keeps the names of the two threads
    // apart within one grid, as in left_pit_value and right_pit_value.
    return side == -1 ? L"left_" : L"right_";
}
} // namespace

wxEnumProperty* MakeChoiceProperty(const std::wstring& label, const std::wstring& key, const VJointValueTable& table,
                                   std::int32_t initial)
{
    // Two parallel arrays: the text at a position belongs to the code at the same position.
    wxArrayString labels;
    wxArrayInt values;
    for (const VJointValue& value : table)
    {
        labels.Add(wxString(value.text));
        values.Add(value.code);
    }
    // Taking the first entry needs a table that is not empty. Any other initial goes through
    // unchanged, so JOINT_NO_CODE matches no entry and leaves the choice blank.
    if (initial == -1)
        initial = table.front().code;
    return new wxEnumProperty(wxString(label), wxString(key), labels, values, initial);
}

PropertyDialog::PropertyDialog(wxWindow* parent, const std::wstring& title, const std::wstring& label,
                               const std::wstring& key, const VJointValueTable& table)
    : wxDialog(parent, wxID_ANY, wxString(title))
{
    grid = new wxPropertyGrid(this, wxID_ANY, wxDefaultPosition, wxSize(600, -1), 0);
    property = MakeChoiceProperty(label, key, table, -1);
    // The grid owns the property from here on. The member is kept only to read the value and must
    // not be deleted.
    grid->Append(property);
    auto* buttons = new wxStdDialogButtonSizer();
    buttons->AddButton(NewLabelledButton(this, wxID_OK, wxString::FromUTF8("ОК")));
    buttons->AddButton(NewLabelledButton(this, wxID_CANCEL, wxString::FromUTF8("Отмена")));
    // Arranges the buttons in the platform's order, so it has to follow the last AddButton.
    buttons->Realize();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid, wxSizerFlags(1).Expand().Border(wxALL, 1));
    sizer->Add(buttons, wxSizerFlags(0).Border(wxALL, 10).Right());
    SetSizerAndFit(sizer);
    // The fitted size becomes the minimum, so the dialog can grow but not shrink below its
    // contents. Centring comes last because it depends on the final size.
    SetMinSize(GetSize());
    CentreOnParent(wxBOTH);
    // Property grid events are command events and travel up to the parent, so the dialog can
    // listen for its grid.
    Bind(wxEVT_PG_CHANGED, [this](wxPropertyGridEvent&) { code = ValueOf(property); });
}

VJointDefectsProperties::VJointDefectsProperties(wxWindow* parent, wxWindowID id, std::shared_ptr<VDataSet> ride,
                                                 const std::wstring& defectsCaption, const std::wstring& kindsCaption,
                                                 std::int32_t side)
    : wxPropertyGrid(parent, id, wxDefaultPosition, wxDefaultSize, 0), ride(std::move(ride)), side(side)
{
    Append(new wxPropertyCategory(wxString(defectsCaption)));
    // Choices start at their first entry and counts at 0. The cast gives both branches of the
    // conditional a common type.
    for (const VDefectProperty& p : DefectProperties)
        Append(p.table != nullptr ? static_cast<wxPGProperty*>(MakeChoiceProperty(p.label, p.key, *p.table, -1))
                                  : new wxIntProperty(wxString(p.label), wxString(p.key), 0));
    Append(new wxPropertyCategory(wxString(kindsCaption)));
    for (const VKindProperty& p : KindProperties)
        Append(MakeChoiceProperty(p.label, p.key, *p.table, JOINT_NO_CODE));
    // No joint is shown yet, so everything starts read-only. ShowJoint lifts this when the joint
    // has the thread.
    for (wxPropertyGridIterator it = GetIterator(wxPG_ITERATE_PROPERTIES); !it.AtEnd(); ++it)
        (*it)->SetFlagRecursively(wxPG_PROP_READONLY, true);
    Bind(wxEVT_PG_CHANGED, &VJointDefectsProperties::OnChanged, this);
}

bool VJointDefectsProperties::HasThread() const
{
    const VComplexJointList& joints = ride->GetComplexJointList();
    // The bounds are tested first, so GetJoint is not called for an index outside the list, the
    // initial one included.
    return index < joints.GetCount() && joints.GetJoint(index).HasSide(side);
}

void VJointDefectsProperties::ShowJoint(std::uint64_t value)
{
    index = value;
    const bool editable = HasThread();
    // Stands in for a missing thread, so the loop below fills the grid the same way in both cases.
    const VJointDefects empty;
    const VJointDefects& defects = editable ? ride->GetComplexJointList().GetJoint(index).GetSideResult(side) : empty;
    for (const VDefectProperty& p : DefectProperties)
    {
        wxPGProperty* property = GetProperty(wxString(p.key));
        property->SetFlagRecursively(wxPG_PROP_READONLY, !editable);
        // Setting the value on the property itself raises no change event, so filling the grid
        // does not run OnChanged. The cast to long matches the type ValueOf reads back.
        property->SetValue(static_cast<long>(defects.*p.field));
    }
    for (const VKindProperty& p : KindProperties)
    {
        wxPGProperty* property = GetProperty(wxString(p.key));
        property->SetFlagRecursively(wxPG_PROP_READONLY, !editable);
        // GetSide is asked only when the thread exists; otherwise the choice is left without an
        // entry.
        property->SetValue(static_cast<long>(
            editable ? ride->GetComplexJointList().GetJoint(index).GetSide(side).*p.field : JOINT_NO_CODE));
    }
    RefreshEditor();
    Refresh();
}

void VJointDefectsProperties::OnChanged(wxPropertyGridEvent& event)
{
    // The list is checked again because the joint may be gone since it was shown.
    if (!HasThread() || event.GetProperty() == nullptr)
        return;
    VComplexJoint& joint = ride->GetComplexJointList().GetJoint(index);
    const std::wstring key = event.GetPropertyName().ToStdWstring();
    const std::int32_t value = ValueOf(event.GetProperty());
    // A key matches in one of the two tables at most, so one of these loops writes the value and
    // the other passes without effect.
    for (const VDefectProperty& p : DefectProperties)
        if (key == p.key)
            joint.GetSideResult(side).*p.field = value;
    for (const VKindProperty& p : KindProperties)
        if (key == p.key)
            joint.GetSide(side).*p.field = value;
}

VJointProperties::VJointProperties(wxWindow* parent, wxWindowID id, std::shared_ptr<VDataSet> ride)
    : wxPropertyGrid(parent, id, wxDefaultPosition, wxDefaultSize, 0), ride(std::move(ride))
{
    Append(new wxPropertyCategory(wxString::FromUTF8("Информация о стыке")));
    Append(new wxStringProperty(wxString::FromUTF8("Скорости"), "speeds", "-/-/-"))
        ->SetFlagRecursively(wxPG_PROP_READONLY, true);
    Append(MakeChoiceProperty(L"Тип шпал", L"crosstie_type", SleeperKindValues, JOINT_NO_CODE));
    for (std::int32_t side : {-1, 1})
    {
        Append(new wxPropertyCategory(wxString::FromUTF8(side == -1 ? "Левая нить" : "Правая нить")));
        const std::wstring prefix = Prefix(side);
        // Collected in an array so that one loop can make them all read-only. The checkbox
        // attribute below goes by position: added[2] is the joint-bar flag, and a property
        // inserted before it would shift that index.
        wxPGProperty* added[] = {
            Append(new wxStringProperty(wxString::FromUTF8("Просадка"), wxString(prefix + L"pit_value"), "-")),
            Append(new wxStringProperty(wxString::FromUTF8("Огр. просадки"), wxString(prefix + L"restriction"), "-")),
            Append(new wxBoolProperty(wxString::FromUTF8("Накладка"), wxString(prefix + L"butt_strap"), false)),
            Append(new wxStringProperty(wxString::FromUTF8("Ступенька верт."), wxString(prefix + L"vert_step_value"),
                                        "-")),
            Append(
                new wxStringProperty(wxString::FromUTF8("Ступенька гор."), wxString(prefix + L"hor_step_value"), "-")),
        };
        for (wxPGProperty* property : added)
            property->SetFlagRecursively(wxPG_PROP_READONLY, true);
        added[2]->SetAttribute(wxPG_BOOL_USE_CHECKBOX, 1);
    }
    Bind(wxEVT_PG_CHANGED, &VJointProperties::OnChanged, this);
    ExpandAll();
}

void VJointProperties::ShowJoint(std::uint64_t value)
{
    // Must be set before any value is changed below: ChangePropertyValue raises the change event,
    // and OnChanged would otherwise write the new joint's sleeper kind into the joint shown
    // before. An index outside the list is stored too, so edits of the values still on screen are
    // then ignored.
    index = value;
    const VComplexJointList& joints = ride->GetComplexJointList();
    if (index >= joints.GetCount())
        return;
    const VComplexJoint& joint = joints.GetJoint(index);
    // OnChanged answers this by storing the same code back into the same joint, which leaves it as
    // it was.
    ChangePropertyValue("crosstie_type", static_cast<long>(joint.GetCrossTieType()));
    ChangePropertyValue("speeds", wxString(joint.GetSpeeds().ToText()));
    for (std::int32_t side : {-1, 1})
    {
        const std::wstring prefix = Prefix(side);
        const bool pit = joint.HasEvaluation(side);
        ChangePropertyValue(wxString(prefix + L"pit_value"),
                            wxString(pit ? joint.GetEvaluation(side).GetValueText() : L"-"));
        // A speed limit needs both an evaluation and a restriction in it. The test of pit comes
        // first, so a thread without evaluation is not asked and shows "-".
        ChangePropertyValue(wxString(prefix + L"restriction"),
                            wxString(pit && joint.GetEvaluation(side).HasRestriction()
                                         ? joint.GetEvaluation(side).GetRestrictionSpeedsText()
                                         : L"-"));
        // A thread without a mark looks the same as one marked false: unticked.
        ChangePropertyValue(wxString(prefix + L"butt_strap"),
                            joint.HasJointBarMark(side) ? joint.GetJointBarMark(side) : false);
        ShowSteps(side);
    }
}

void VJointProperties::ShowSteps(std::int32_t side)
{
    // Only shown: a thread without measurement shows "-" and keeps what its record holds.
    const VComplexJoint& joint = ride->GetComplexJointList().GetJoint(index);
    const VJointSide& thread = joint.GetSide(side);
    const bool measured = joint.HasSide(side);
    const std::wstring prefix = Prefix(side);
    // The -1 for an unmeasured thread is turned into "-" by StepText, whatever the record holds.
    ChangePropertyValue(wxString(prefix + L"vert_step_value"), wxString(StepText(measured ? thread.verticalStep : -1)));
    ChangePropertyValue(wxString(prefix + L"hor_step_value"),
                        wxString(StepText(measured ? thread.horizontalStep : -1)));
}

void VJointProperties::OnChanged(wxPropertyGridEvent& event)
{
    // The values ShowJoint fills in arrive here as well, so the name check is what lets only the
    // sleeper kind reach the joint.
    if (index >= ride->GetComplexJointList().GetCount() || event.GetPropertyName() != "crosstie_type")
        return;
    ride->GetComplexJointList().GetJoint(index).SetCrossTieType(ValueOf(event.GetProperty()));
}
