#pragma once

// "Экспорт": the output file and the options of a table, statement or report written from one ride file. The
// table kind decides the options shown: 1 the parameter table and 2 the statistics table of the ride, which the
// dialog writes itself on "Сохранить"; 5 a text table with a field separator and 6 (or -1) any other file, which the
// caller writes after the modal run, through one of the savers below or by itself, and then hands the outcome to
// ReportResult (an error box, or the written file opened).
//
// The dialog ends with wxID_OK only when its own table was written (kinds 1 and 2) or, for the caller's kinds, once
// the file name and options are taken; a value that is no whole number or a file that cannot be written keeps it
// open with the error shown.

#include <memory>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include <wx/dialog.h>

class VDataSet;
class VFileName;
class VIBDatabase;
class VTextFileWriter;
class wxBoxSizer;
class wxButton;
class wxCheckBox;
class wxCheckListBox;
class wxFilePickerCtrl;
class wxRadioBox;
class wxRadioButton;
class wxStaticBoxSizer;
class wxTextCtrl;

// The table output options: valid after "Сохранить".
struct VTableOutputOptions
{
    std::wstring separator;
    bool systemFormat = true;
    bool openAfterWriting = true;
};

class VSaveTableDialog : public wxDialog
{
public:
    enum : int
    {
        KIND_PARAMETERS = 1,
        KIND_STATISTICS = 2,
        KIND_TEXT_TABLE = 5,
        KIND_FILE = 6,
    };

    // nameSuffix ends the default output name (the report folder, the ride's name, "_" and the suffix); its
    // extension sets the picker's filter. Kinds 1 and 2 open the ride and load its coordinates and passport.
    VSaveTableDialog(wxWindow* parent, int kind, const std::wstring& ridePath, const std::wstring& nameSuffix,
                     boost::shared_ptr<VIBDatabase> database);
    ~VSaveTableDialog() override;

    const std::wstring& GetFileName() const { return fileName; }
    const VTableOutputOptions& ExportDialogGetOptions() const { return options; }
    // False (after the box "Ошибка при построении отчета" and a log line) for a non-empty text; else opens the
    // written file when "Открыть после записи" was ticked, and true.
    bool ReportResult(const std::wstring& result);

    // The savers of the caller's kinds: each opens the ride into the dialog's data set, writes its table under
    // the output name and returns the empty text, or the message of the failure.
    std::wstring SaveAprinfoFromFileHtml(const VFileName& ride);
    std::wstring SaveAprinfoDump(const VFileName& ride);
    std::wstring SaveCurveMarksTable(const VFileName& ride);
    std::wstring SaveWayMarkerTable(const VFileName& ride);
    // format 1 a CSV table, 2 an HTML page.
    std::wstring SaveSkoReport(const VFileName& ride, int format);
    std::wstring SaveOpMarksTable(const VFileName& ride);
    std::wstring SaveMarkValuesTable(const VFileName& ride);
    // code ZEROLINE_PLAN or ZEROLINE_LEVEL.
    std::wstring SaveZeroLineTable(const VFileName& ride, std::int32_t code);

    // The controls, null where the kind shows none.
    wxCheckBox* GetFormatCheck() const { return formatCheck; }
    wxCheckBox* GetOpenCheck() const { return openCheck; }
    wxTextCtrl* GetRangeField(int index) const { return rangeFields[index]; }
    wxRadioButton* GetThinningButton(int index) const { return thinningButtons[index]; }
    wxTextCtrl* GetFramesField() const { return framesField; }
    wxTextCtrl* GetMetresField() const { return metresField; }
    wxRadioBox* GetSidewayBox() const { return sidewayBox; }
    wxRadioBox* GetGroupingBox() const { return groupingBox; }
    wxCheckListBox* GetParameterList() const { return parameterList; }
    wxCheckBox* GetSelectAllCheck() const { return selectAllCheck; }
    wxFilePickerCtrl* GetFilePicker() const { return filePicker; }
    wxButton* GetSaveButton() const { return saveButton; }

    // The range fields, in their order.
    enum : int
    {
        START_KM = 0,
        START_M = 1,
        END_KM = 2,
        END_M = 3,
    };

private:
    bool HasFormat() const;
    bool HasRideTable() const;
    void BuildControls(const std::wstring& filter);
    wxStaticBoxSizer* BuildRange();
    wxStaticBoxSizer* BuildThinning();
    wxStaticBoxSizer* BuildParameters();
    wxStaticBoxSizer* BuildFormat();
    void FillFromRide(const std::wstring& ridePath);

    void OnThinning(wxCommandEvent& event);
    void OnSelectAll(wxCommandEvent& event);
    void OnParameterToggled(wxCommandEvent& event);
    void OnSave(wxCommandEvent& event);

    // The table of kind 1 or 2 under the output name; raises on a value that is no whole number or a file that
    // cannot be written.
    void WriteRideTable();
    void WriteParameterTable();
    void WriteStatisticsTable();
    // The ride opened for one saver, with the codes loaded.
    void OpenRide(const VFileName& ride, std::initializer_list<std::int32_t> codes);
    std::wstring SaveWriter(const VTextFileWriter& writer) const;

    int kind;
    std::shared_ptr<VDataSet> ride;
    boost::shared_ptr<VIBDatabase> database;
    std::wstring fileName;
    VTableOutputOptions options;

    wxCheckBox* formatCheck = nullptr;
    wxCheckBox* openCheck = nullptr;
    wxTextCtrl* rangeFields[4] = {};
    wxRadioButton* thinningButtons[3] = {};
    wxTextCtrl* framesField = nullptr;
    wxTextCtrl* metresField = nullptr;
    wxRadioBox* sidewayBox = nullptr;
    wxRadioBox* groupingBox = nullptr;
    wxCheckListBox* parameterList = nullptr;
    wxCheckBox* selectAllCheck = nullptr;
    wxFilePickerCtrl* filePicker = nullptr;
    wxButton* saveButton = nullptr;
};
