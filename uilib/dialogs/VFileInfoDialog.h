#pragma once

// "Информация о файле": everything the program can tell about one ride file (.c4f or .s4f) as a tree of text
// lines, made by the scan of the file, saved as an HTML page on request, and the starting point of the commands on
// that one file. The caller runs it modally and then reads the two change flags: a changed file means the file
// lists are read again, a changed database that its ride list is reloaded.

#include <functional>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <wx/dialog.h>

#include "baselib/folders/VFileName.h"
#include "baselib/strlib/VTextFileWriter.h"
#include "grlib/paramdrawing/VParameterDrawing.h"

class VDrawingFrame;
class VIBDatabase;
class wxButton;
class wxTreeCtrl;

// The commands on one ride file that the workstation keeps above the dialogs. A button whose command is not
// given stays disabled.
struct VFileInfoCommands
{
    using VFileCommand = std::function<bool(wxWindow* parent, const VFileName& file)>;
    using VDatabaseFileCommand =
        std::function<bool(wxWindow* parent, const VFileName& file, boost::shared_ptr<VIBDatabase> database)>;
    using VImport = std::function<bool(const VFileName& file)>;
    // The files and the text that collects what went wrong; may throw.
    using VListImport = std::function<bool(const std::vector<VFileName>& files, std::wstring& errors)>;

    // "Корректировка отступлений" and "Корректировка зазоров и длин рельсов": true when the file was changed.
    VFileCommand correctOversteps;
    VDatabaseFileCommand correctGaps;
    // The five imports of "Загрузка измерений ППР/Радиоавионика": true when they wrote into the file.
    VImport importPprData;
    VImport importPprRailProfiles;
    VListImport importRaGaps;
    VListImport importRaSleepers;
    VListImport importRaBeaconShifts;

    bool HasImports() const
    {
        return importPprData && importPprRailProfiles && importRaGaps && importRaSleepers && importRaBeaconShifts;
    }
};

class VFileInfoDialog : public wxDialog
{
public:
    // The ids of the buttons; the table statements use the report kinds (1001 to 1051) as menu ids.
    enum : int
    {
        ID_SAVE_REPORT = 0,
        ID_RESCAN = 1,
        ID_CORRECT_INFO = 2,
        ID_RECOUNT = 3,
        ID_COPY_PARAMETERS = 4,
        ID_CORRECT_OVERSTEPS = 5,
        ID_CORRECT_GAPS = 6,
        ID_OPERATOR_MARKS = 7,
        ID_IMPORT_MEASUREMENTS = 8,
        ID_AVIKON_PICTURES = 9,
        ID_CAMERAS = 10,
        ID_GRAPHS = 11,
        ID_COMPLEX_JOINTS = 12,
        ID_WRITE_DATABASE = 13,
        ID_TABLE_MEASUREMENTS = 14,
        ID_TABLE_OVERSTEPS = 15,
        ID_TABLE_CURVES = 16,
        ID_TABLE_JOINTS = 17,
        ID_TABLE_OTHER = 18,
        BUTTON_COUNT = 19,
    };
    static constexpr int FIRST_REPORT_KIND = 1000;
    static constexpr int LAST_REPORT_KIND = 1051;

    // Builds the window and scans the file, so that it is complete when shown. A file that cannot be opened as a
    // ride file throws the error of the block file.
    VFileInfoDialog(wxWindow* parent, const VFileName& file, boost::shared_ptr<VIBDatabase> database,
                    VFileInfoCommands commands = {});
    ~VFileInfoDialog() override;

    // Scans the file into the tree, replacing it; sets the station flag and the way section and enables the
    // commands the file's data allows. A file that cannot be opened throws and leaves the tree as it was.
    bool ScanFile(const VFileName& file);

    bool IsFileChanged() const { return fileChanged; }
    bool IsDatabaseChanged() const { return databaseChanged; }
    bool IsStationRide() const { return stationRide; }
    const VWayDescriptor& GetWaySection() const { return waySection; }
    const VFileName& GetFile() const { return file; }
    wxTreeCtrl* GetTree() const { return tree; }
    wxButton* GetButton(int id) const { return buttons.at(static_cast<std::size_t>(id)); }
    wxButton* GetOkButton() const { return okButton; }
    VDrawingFrame* GetGraphFrame() const { return graphFrame; }

    // The report page of the tree: the page head, the tree as nested lists (texts escaped), the page foot.
    VTextFileWriter MakeReportPage() const;

private:
    void CreateButtons();
    void LayOut();
    // Scans again, sets the title to the (possibly new) file name and the file-changed flag.
    void Rescan();
    void SetFileTitle();

    void OnButton(wxCommandEvent& event);
    void OnReportMenu(wxCommandEvent& event);
    void OnGraphFrameClose(wxCloseEvent& event);

    void SaveReport();
    void CorrectRideInformation();
    void ImportMeasurements();
    void LoadAvikonPictures();
    void ShowCameras();
    void OpenGraphs();
    void WriteToDatabase();
    void ShowReportMenu(int id);

    // The scan's parts (VFileInfoDialogScan.cpp).
    void EnableByData(bool lsf, bool systemCoordinate, bool gaps, bool railLengths, bool oversteps, bool odometers);

    bool fileChanged = false;
    bool databaseChanged = false;
    bool stationRide = false;
    VWayDescriptor waySection;
    std::wstring lastGraphGroup = L"Обработка файла";
    std::wstring lastGraphName = L"Разметка кривых";
    VDrawingFrame* graphFrame = nullptr;
    wxTreeCtrl* tree = nullptr;
    wxButton* okButton = nullptr;
    std::vector<wxButton*> buttons;
    VFileName file;
    boost::shared_ptr<VIBDatabase> database;
    VFileInfoCommands commands;
};
