#pragma once

// The property grids of the complex joint evaluation dialog: the joint as a whole with the pit, joint-bar flag and
// steps of each thread (only the sleeper kind editable), the defects and kinds of one thread (editable when the
// joint has a measurement of that thread), and the dialog that asks for one code of a table.

#include <memory>

#include <wx/dialog.h>
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>

#include "calclib/joints/JointValueTables.h"

class VDataSet;

// The code of a kind that is not set; no table holds it, so a choice shows no entry.
inline constexpr std::int32_t JOINT_NO_CODE = -100;

// A choice of the table's texts with its codes, in table order; an initial -1 stands for the first entry.
wxEnumProperty* MakeChoiceProperty(const std::wstring& label, const std::wstring& key, const VJointValueTable& table,
                                   std::int32_t initial);

// One choice property in a small modal dialog. The code is that of the last change: OK without a change gives
// JOINT_NO_CODE, which the caller takes as nothing chosen.
class PropertyDialog : public wxDialog
{
public:
    PropertyDialog(wxWindow* parent, const std::wstring& title, const std::wstring& label, const std::wstring& key,
                   const VJointValueTable& table);

    std::int32_t GetCode() const { return code; }
    wxPropertyGrid* GetGrid() const { return grid; }

private:
    wxPropertyGrid* grid = nullptr;
    wxEnumProperty* property = nullptr;
    std::int32_t code = JOINT_NO_CODE;
};

class VJointDefectsProperties : public wxPropertyGrid
{
public:
    VJointDefectsProperties(wxWindow* parent, wxWindowID id, std::shared_ptr<VDataSet> ride,
                            const std::wstring& defectsCaption, const std::wstring& kindsCaption, std::int32_t side);

    // Shows the joint of the ride's joint list; a joint without this thread, or none, is shown read-only with the
    // values of an empty record.
    void ShowJoint(std::uint64_t index);

private:
    bool HasThread() const;
    void OnChanged(wxPropertyGridEvent& event);

    std::shared_ptr<VDataSet> ride;
    std::int32_t side;
    std::uint64_t index = static_cast<std::uint64_t>(-1);
};

class VJointProperties : public wxPropertyGrid
{
public:
    VJointProperties(wxWindow* parent, wxWindowID id, std::shared_ptr<VDataSet> ride);

    // Shows the joint through the grid's change path; an index outside the list keeps what the grid shows.
    void ShowJoint(std::uint64_t index);

private:
    void ShowSteps(std::int32_t side);
    void OnChanged(wxPropertyGridEvent& event);

    std::shared_ptr<VDataSet> ride;
    std::uint64_t index = static_cast<std::uint64_t>(-1);
};
