#pragma once

// The main window's commands on the passport data in the shared transaction: the import of XML command documents
// and the run of SQL files, the a-priori curve tools on the current rows of the table pages, the GORS and EKASUI
// imports and the comparison with the EKASUI passport database; the grids they change are reloaded after them.

#include <functional>

#include <wx/event.h>

class VBrenkLists;
class VBrenkSession;
class wxWindow;

class VBrenkPassportCommands : public wxEvtHandler
{
public:
    VBrenkPassportCommands(wxWindow& parent, VBrenkSession& session, VBrenkLists& lists);

    void OnImportXml(wxCommandEvent& event);
    void OnRunSqlFile(wxCommandEvent& event);
    void OnFillAprCurves(wxCommandEvent& event);
    void OnUpdateAprCurveWear(wxCommandEvent& event);
    void OnTransferAprCurvesToZeroLinePoints(wxCommandEvent& event);
    void OnConvertGorsAdminSections(wxCommandEvent& event);
    void OnConvertGorsXml(wxCommandEvent& event);
    void OnImportGorsCsv(wxCommandEvent& event);
    void OnImportEkasuiWayIdsCsv(wxCommandEvent& event);
    void OnImportEkasui(wxCommandEvent& event);
    void OnImportEkasuiZip(wxCommandEvent& event);
    void OnCompareWithEkasui(wxCommandEvent& event);
    void OnImportGorsPackage(wxCommandEvent& event);

private:
    // The question about unsaved changes as the import pieces ask it, with an empty caption.
    std::function<bool()> PendingChangesQuestion();
    // Reloads the root grids, errors shown.
    void ReloadRootGrids();
    // After an import that worked on connections of its own: the shared transaction ended, the database connected
    // again and the root grids reloaded; nothing more when the user keeps unsaved changes.
    void ReconnectAndReload();

    wxWindow& parent;
    VBrenkSession& session;
    VBrenkLists& lists;
};
