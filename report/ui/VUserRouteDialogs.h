#pragma once

// The dialogs of the route commands: the name of a route, and one way section of a route with the directions and
// ways of the database and the coordinates checked against the way's extent.

#include "report/routes/VRouteSection.h"

#include <boost/shared_ptr.hpp>

#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

#include <functional>
#include <string>

class VIBDatabase;
struct VIBTransaction;

class VRouteNameDialog : public wxDialog
{
public:
    VRouteNameDialog(wxWindow* parent, bool creating, const std::wstring& name);

    std::wstring GetRouteName() const { return name; }
    wxTextCtrl* GetNameField() { return field; }

private:
    // An empty name is refused and the dialog stays open.
    void OnOK(wxCommandEvent& event);

    wxTextCtrl* field;
    std::wstring name;
};

class VRouteSectionDialog : public wxDialog
{
public:
    static constexpr int DirectionBoxId = 20;
    static constexpr int WayBoxId = 21;

    VRouteSectionDialog(wxWindow* parent, boost::shared_ptr<VIBDatabase> database, bool creating);

    // Chooses the section's direction and way and shows its coordinates (metres rounded to whole metres).
    void SetSection(const VRouteSection& value);
    const VRouteSection& GetSection() const { return section; }

    wxComboBox* GetDirectionBox() { return directionBox; }
    wxComboBox* GetWayBox() { return wayBox; }
    wxTextCtrl* GetStartKmField() { return startKm; }
    wxTextCtrl* GetStartMField() { return startM; }
    wxTextCtrl* GetEndKmField() { return endKm; }
    wxTextCtrl* GetEndMField() { return endM; }

private:
    // Runs the work in a transaction of its own, committed when it ends normally; an error is rolled back and
    // shown. True when the work ended normally.
    bool InTransaction(const std::function<void(VIBTransaction&)>& work);
    void FillWays(VIBTransaction& transaction);
    void FillBounds(VIBTransaction& transaction);
    void OnDirection(wxCommandEvent& event);
    void OnWay(wxCommandEvent& event);
    // The coordinates are checked as numbers against the way's extent and against each other; a refused section
    // keeps the dialog open.
    void OnOK(wxCommandEvent& event);

    boost::shared_ptr<VIBDatabase> database;
    std::wstring direction;
    std::wstring way;
    VRouteSection section;
    wxComboBox* directionBox;
    wxComboBox* wayBox;
    wxTextCtrl* startKm;
    wxTextCtrl* startM;
    wxTextCtrl* endKm;
    wxTextCtrl* endM;
};
