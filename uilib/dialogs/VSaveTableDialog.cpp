/*
 * Asks for an output file and its options, and writes tables of a ride to it. For the parameter
 * and statistics kinds the dialog opens the ride itself, offers range and columns, and writes the
 * table inside OnSave before it ends. For the other kinds OnSave only stores the path and options;
 * the public-style steps are then one of the Save methods that take a ride file, and ReportResult
 * for the text it returns. Those methods share fileName, options and ride, so they depend on
 * OnSave having run. An empty text means success throughout.
 */
#include "uilib/dialogs/VSaveTableDialog.h"

#include <cmath>
#include <filesystem>
#include <iomanip>
#include <set>
#include <stdexcept>

#include <boost/format.hpp>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/filepicker.h>
#include <wx/radiobox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "baselib/folders/VDirectory.h"
#include "baselib/folders/VFileName.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/progress/VProgressInterface.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/strlib/VTextFileWriter.h"
#include "baselib/tagtree/VTagTree.h"
#include "c4flib/VBaseDataFile.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/profile/VZeroLine.h"
#include "calclib/signal/VStatistics.h"
#include "uilib/common/DocumentFunctions.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/LabelledButton.h"
#include "uilib/common/VMessageBox.h"
#include "uilib/common/VProgressWindow.h"

namespace
{
// The three thinning ids must stay consecutive and in this order, because one Bind call covers
// them as a range.
constexpr wxWindowID ThinningNoneId = 1200;
constexpr wxWindowID ThinningFramesId = 1201;
constexpr wxWindowID ThinningMetresId = 1202;
constexpr wxWindowID SelectAllId = 1203;
constexpr wxWindowID ParameterListId = 1204;
constexpr int FieldWidth = 50;

// One column pair (or one column) of the statistics table: the list item and the values of a record.
struct VStatColumn
{
    // This text does triple duty: entry of the check list, key for finding that entry again, and
    // heading in the file.
    const wchar_t* item;
    // Pointers to members let one loop read any of these values from a record, so a new statistic
    // needs only a new row in StatColumns.
    float VStatData::*mean;
    float VStatData::*deviation; // null for an estimate of one value
};

// The order here is the order of both the check list and the columns in the file. The last two
// rows have no deviation and so take one column instead of two.
const VStatColumn StatColumns[] = {
    {L"Уровень", &VStatData::mo_lvl, &VStatData::sko_lvl},
    {L"Перекос", &VStatData::mo_lvl_diff, &VStatData::sko_lvl_diff},
    {L"Просадка правая", &VStatData::mo_pit_r, &VStatData::sko_pit_r},
    {L"Просадка левая", &VStatData::mo_pit_l, &VStatData::sko_pit_l},
    {L"Рихтовка правая", &VStatData::mo_rich_r, &VStatData::sko_rich_r},
    {L"Рихтовка левая", &VStatData::mo_rich_l, &VStatData::sko_rich_l},
    {L"Ширина колеи", &VStatData::mo_width, &VStatData::sko_width},
    {L"Сигма", &VStatData::sigma, nullptr},
    {L"СССП", &VStatData::sssp, nullptr},
};

wxString Wx(const std::wstring& text)
{
    return wxString(text);
}

// A field read as a whole number: leading blanks and a sign, the digits up to the first other character.
int WholeNumber(const wxTextCtrl* field)
{
    const std::wstring text = field->GetValue().ToStdWstring();
    try
    {
        // std::stoi stops at the first character that does not fit, so "12.7" gives 12 and "-5 м"
        // gives -5. An empty field or one that starts with a letter throws invalid_argument.
        return std::stoi(text);
    }
    catch (const std::invalid_argument&)
    {
        // The library's exception says nothing of the field, so it is replaced by one that quotes
        // the text; ShowingErrors in OnSave catches it.
        throw std::runtime_error(WStringToUtf8(L"Значение \"" + text + L"\" не является целым числом"));
    }
    catch (const std::out_of_range&)
    {
        throw std::runtime_error(WStringToUtf8(L"Значение \"" + text + L"\" вне допустимого диапазона"));
    }
}

std::wstring Extension(const std::wstring& name)
{
    // Counts from the last dot and leaves the dot out: "a.b.csv" gives "csv". A name without a dot
    // gives an empty text.
    const std::size_t dot = name.rfind(L'.');
    return dot == std::wstring::npos ? std::wstring() : name.substr(dot + 1);
}

// The record lies partly inside the range; one that only touches it at a point does not.
bool Overlaps(const VStatData& record, const VWayCoord& start, const VWayCoord& end)
{
    // Kilometre and metre are compared as a pair, the metres only when the kilometres are equal.
    // Both tests are strict: for a range from 5 km 0 m, a record ending at 5 km 0 m fails here,
    // while one ending at 5 km 1 m passes.
    const bool endsAfterStart =
        record.end_way.km > start.km || (record.end_way.km == start.km && record.end_way.m > start.m);
    const bool startsBeforeEnd =
        record.start_way.km < end.km || (record.start_way.km == end.km && record.start_way.m < end.m);
    return endsAfterStart && startsBeforeEnd;
}
} // namespace

VSaveTableDialog::VSaveTableDialog(wxWindow* parent, int kind, const std::wstring& ridePath,
                                   const std::wstring& nameSuffix, boost::shared_ptr<VIBDatabase> database)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("Экспорт"), wxDefaultPosition, GetDefaultDialogSize(1),
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      kind(kind), ride(std::make_shared<VDataSet>()), database(std::move(database))
{
    // The proposed name joins the ride's name without its extension and the suffix: ride
    // "run7.dat" with suffix "stat.csv" gives "run7_stat.csv" in the report folder.
    const std::wstring stem = platform::ToWide(platform::ToPath(ridePath).stem());
    fileName = VFileName(VDirectory::Instance().GetReportDir(), stem + L"_" + nameSuffix).GetFullName();
    // Set here for the kinds without a format check box, since OnSave leaves their separator
    // alone.
    options.separator = GetListSeparator();
    const std::wstring extension = Extension(nameSuffix);
    // The controls must exist before FillFromRide, which writes into the range fields and the
    // parameter list.
    BuildControls(L"Файлы *." + extension + L"|*." + extension);
    if (HasRideTable())
        FillFromRide(ridePath);

    // One handler serves the whole id range and tells the buttons apart by the id in the event.
    Bind(wxEVT_RADIOBUTTON, &VSaveTableDialog::OnThinning, this, ThinningNoneId, ThinningMetresId);
    Bind(wxEVT_CHECKBOX, &VSaveTableDialog::OnSelectAll, this, SelectAllId);
    Bind(wxEVT_CHECKLISTBOX, &VSaveTableDialog::OnParameterToggled, this, ParameterListId);
    // Only saving is taken over; the cancel button keeps the standard behaviour of wxDialog and
    // closes the window.
    Bind(wxEVT_BUTTON, &VSaveTableDialog::OnSave, this, wxID_OK);
}

VSaveTableDialog::~VSaveTableDialog() = default;

// Tells whether BuildFormat creates formatCheck. Code that reads the check box has to ask this
// first, as OnSave does.
bool VSaveTableDialog::HasFormat() const
{
    return kind == KIND_PARAMETERS || kind == KIND_STATISTICS || kind == KIND_TEXT_TABLE;
}

// Tells whether the dialog writes the table itself. The range fields, the parameter list and the
// ride opened by the constructor belong to these two kinds, so their use elsewhere must stay
// behind this test.
bool VSaveTableDialog::HasRideTable() const
{
    return kind == KIND_PARAMETERS || kind == KIND_STATISTICS;
}

void VSaveTableDialog::BuildControls(const std::wstring& filter)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    if (HasRideTable())
    {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        auto* left = new wxBoxSizer(wxVERTICAL);
        left->Add(BuildRange(), 0, wxEXPAND);
        // The two kinds differ in this block: thinning and side tracks are for parameters,
        // grouping for statistics. Each writer may read only the controls of its own kind.
        if (kind == KIND_PARAMETERS)
        {
            auto* thinningRow = new wxBoxSizer(wxHORIZONTAL);
            thinningRow->Add(BuildThinning(), 1, wxEXPAND);
            const wxString sideways[] = {wxString::FromUTF8("Оставить"), wxString::FromUTF8("Обнулить"),
                                         wxString::FromUTF8("Вырезать")};
            // The position of the choice (0 keep, 1 zero, 2 cut out) is handed to ExportCsv as a
            // number, so the labels cannot be reordered freely.
            sidewayBox = new wxRadioBox(this, wxID_ANY, wxString::FromUTF8("Боковые пути"), wxDefaultPosition,
                                        wxDefaultSize, 3, sideways, 1);
            thinningRow->Add(sidewayBox, 0, wxEXPAND);
            left->Add(thinningRow, 0, wxEXPAND);
        }
        else
        {
            const wxString groups[] = {wxString::FromUTF8("По пикетам"), wxString::FromUTF8("По километрам")};
            // WriteStatisticsTable takes position 0 as pickets and the other as kilometres.
            groupingBox = new wxRadioBox(this, wxID_ANY, wxString::FromUTF8("ССКО и СССП"), wxDefaultPosition,
                                         wxDefaultSize, 2, groups, 1);
            left->Add(groupingBox, 0, wxEXPAND);
        }
        left->Add(BuildFormat(), 0, wxEXPAND);
        row->Add(left, 0, wxEXPAND);
        row->Add(BuildParameters(), 1, wxEXPAND);
        sizer->Add(row, 0, wxEXPAND);
    }
    else
        sizer->Add(BuildFormat(), 0, wxEXPAND);

    auto* output = new wxStaticBoxSizer(wxHORIZONTAL, this, wxString::FromUTF8("Выходной файл"));
    // The picker is not given the flag for an overwrite prompt, and a path can also be typed into
    // its text field; the question about an existing file is therefore asked in OnSave.
    filePicker =
        new wxFilePickerCtrl(output->GetStaticBox(), wxID_ANY, Wx(fileName), wxFileSelectorPromptStr, Wx(filter),
                             wxDefaultPosition, wxSize(600, -1), wxFLP_SAVE | wxFLP_USE_TEXTCTRL | wxFLP_SMALL);
    filePicker->SetMinSize(wxSize(600, -1));
    output->Add(filePicker, 1, wxEXPAND);
    sizer->Add(output, 1, wxEXPAND);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    saveButton = NewLabelledButton(this, wxID_OK, wxString::FromUTF8("Сохранить"));
    buttons->Add(saveButton, 0, wxALL, 1);
    buttons->Add(NewLabelledButton(this, wxID_CANCEL, wxString::FromUTF8("Отмена")), 0, wxALL, 1);
    sizer->Add(buttons, 0, wxEXPAND);
    SetSizerAndFit(sizer);
    CentreOnParent(wxBOTH);
}

wxStaticBoxSizer* VSaveTableDialog::BuildRange()
{
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, wxString::FromUTF8("Ограничение по координате"));
    wxWindow* parent = box->GetStaticBox();
    const char* const labels[] = {"Начало участка", "Конец участка"};
    for (int line = 0; line < 2; ++line)
    {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(new wxStaticText(parent, wxID_ANY, wxString::FromUTF8(labels[line])), 1, wxALL, 1);
        for (int part = 0; part < 2; ++part)
        {
            // The reference makes the assignment below land in the member array. The places are
            // start km 0, start m 1, end km 2 and end m 3, and the START_ and END_ constants have
            // to number them the same way.
            wxTextCtrl*& field = rangeFields[line * 2 + part];
            field =
                new wxTextCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(FieldWidth, -1), wxTE_RIGHT);
            row->Add(field, 0, wxALL, 1);
            row->Add(new wxStaticText(parent, wxID_ANY, wxString::FromUTF8(part == 0 ? "км" : "м")), 0, wxALL, 1);
        }
        box->Add(row, 0, wxEXPAND);
    }
    return box;
}

wxStaticBoxSizer* VSaveTableDialog::BuildThinning()
{
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, wxString::FromUTF8("Прореживание"));
    wxWindow* parent = box->GetStaticBox();
    // wxRB_GROUP opens a new group, and the next two buttons join it because they are created
    // right after it without the flag.
    thinningButtons[0] = new wxRadioButton(parent, ThinningNoneId, wxString::FromUTF8("Нет"), wxDefaultPosition,
                                           wxDefaultSize, wxRB_GROUP);
    thinningButtons[1] = new wxRadioButton(parent, ThinningFramesId, wxString::FromUTF8("По кадрам"));
    thinningButtons[2] = new wxRadioButton(parent, ThinningMetresId, wxString::FromUTF8("По длине (м)"));
    framesField = new wxTextCtrl(parent, wxID_ANY, "1", wxDefaultPosition, wxSize(FieldWidth, -1));
    metresField = new wxTextCtrl(parent, wxID_ANY, "0", wxDefaultPosition, wxSize(FieldWidth, -1));
    box->Add(thinningButtons[0], 1);
    for (int i = 1; i < 3; ++i)
    {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(thinningButtons[i], 1);
        row->Add(i == 1 ? framesField : metresField, 0);
        box->Add(row, 1, wxEXPAND);
    }
    // Both step fields wait disabled until OnThinning sees their button chosen.
    framesField->Enable(false);
    metresField->Enable(false);
    return box;
}

wxStaticBoxSizer* VSaveTableDialog::BuildParameters()
{
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, wxString::FromUTF8("Параметры для экспорта"));
    parameterList = new wxCheckListBox(box->GetStaticBox(), ParameterListId, wxDefaultPosition, wxSize(500, 300));
    parameterList->SetMinSize(wxSize(500, 300));
    selectAllCheck = new wxCheckBox(box->GetStaticBox(), SelectAllId, wxString::FromUTF8("Выделить все"));
    box->Add(parameterList, 1, wxALL | wxEXPAND, 1);
    box->Add(selectAllCheck, 0, wxALL, 1);
    return box;
}

wxStaticBoxSizer* VSaveTableDialog::BuildFormat()
{
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, wxString::FromUTF8("Формат"));
    if (HasFormat())
    {
        formatCheck = new wxCheckBox(box->GetStaticBox(), wxID_ANY,
                                     wxString::FromUTF8("Формат данных: использовать настройки системы"));
        formatCheck->SetValue(true);
        box->Add(formatCheck, 0, wxALL, 1);
    }
    // Made for every kind, unlike the format check box, so OnSave can read it without a test.
    openCheck = new wxCheckBox(box->GetStaticBox(), wxID_ANY, wxString::FromUTF8("Открыть после записи"));
    openCheck->SetValue(true);
    box->Add(openCheck, 0, wxALL, 1);
    return box;
}

void VSaveTableDialog::FillFromRide(const std::wstring& ridePath)
{
    // An error from opening is not caught here and leaves through the constructor. The
    // coordinates, and the passport when a database is given, are loaded before the bounds are
    // asked for.
    ride->Open(ridePath, VFileOpenMode::Read);
    ride->Load(PRM_ABS_COORD);
    if (database)
        ride->LoadAprinfoOrUseFile(*database, VDateTime());
    const VWaySection bounds = ride->GetRideBounds();
    rangeFields[START_KM]->SetValue(std::to_string(bounds.start.km));
    // The start is rounded down and the end up, so that whole metres never cut off part of the
    // ride: 12.7 m becomes 12 and 345.2 m becomes 346. Nothing is carried into the kilometres, so
    // an end at 999.5 m is shown as 1000 m of the same kilometre.
    rangeFields[START_M]->SetValue(boost::str(boost::format("%.0f") % std::floor(bounds.start.m)));
    rangeFields[END_KM]->SetValue(std::to_string(bounds.end.km));
    rangeFields[END_M]->SetValue(boost::str(boost::format("%.0f") % std::ceil(bounds.end.m)));

    // Only the display names go into the list; WriteParameterTable finds the codes again from
    // these names.
    if (kind == KIND_PARAMETERS)
        for (std::int32_t code : ride->GetExportableCodes())
            parameterList->Append(Wx(GetParameterDisplayName(code)));
    else
        for (const VStatColumn& column : StatColumns)
            parameterList->Append(Wx(column.item));
    // Everything starts checked, and the "select all" box is set by hand below because checking
    // items from code sends no event.
    for (unsigned i = 0; i < parameterList->GetCount(); ++i)
        parameterList->Check(i);
    selectAllCheck->SetValue(true);
}

void VSaveTableDialog::OnThinning(wxCommandEvent& event)
{
    // Each field follows its own button, so choosing "Нет" disables both.
    framesField->Enable(event.GetId() == ThinningFramesId);
    metresField->Enable(event.GetId() == ThinningMetresId);
}

void VSaveTableDialog::OnSelectAll(wxCommandEvent&)
{
    const bool all = selectAllCheck->IsChecked();
    // Check sends no event, so this loop does not call OnParameterToggled.
    for (unsigned i = 0; i < parameterList->GetCount(); ++i)
        parameterList->Check(i, all);
}

void VSaveTableDialog::OnParameterToggled(wxCommandEvent&)
{
    // One unchecked item is enough to clear the "select all" box. SetValue sends no event;
    // otherwise OnSelectAll would run and uncheck the whole list.
    for (unsigned i = 0; i < parameterList->GetCount(); ++i)
        if (!parameterList->IsChecked(i))
        {
            selectAllCheck->SetValue(false);
            return;
        }
}

void VSaveTableDialog::OnSave(wxCommandEvent&)
{
    const std::wstring path = filePicker->GetPath().ToStdWstring();
    std::error_code error;
    // The overload with an error code does not throw: a path that cannot be examined counts as not
    // existing, and no question is asked. Answering no returns to the open dialog with the stored
    // name and options unchanged.
    if (!path.empty() && std::filesystem::exists(platform::ToPath(path), error) &&
        VMessageBox(wxString::FromUTF8("Файл с заданным именем уже существует. Заменить?"),
                    wxString::FromUTF8("Сохранение"), wxYES_NO, this) == wxID_NO)
        return;
    options.openAfterWriting = openCheck->IsChecked();
    // From here on the writers and ReportResult take the path from this member, so it has to be
    // set before WriteRideTable runs.
    fileName = path;
    if (HasFormat())
    {
        options.systemFormat = formatCheck->IsChecked();
        // With system settings the list separator of the system is used, otherwise a comma.
        options.separator = options.systemFormat ? GetListSeparator() : L",";
    }
    // The dialog's own tables are written before it ends, so that OK means they are there.
    if (HasRideTable() && !ShowingErrors(this, [this] { WriteRideTable(); }))
        return;
    // Reached by the two ride tables only after a successful write; the other kinds end here with
    // just the path and options chosen.
    EndModal(wxID_OK);
}

void VSaveTableDialog::WriteRideTable()
{
    if (kind == KIND_PARAMETERS)
        WriteParameterTable();
    else
        WriteStatisticsTable();
}

void VSaveTableDialog::WriteParameterTable()
{
    // The set sorts the codes and drops repeats, so the choice reaches ExportCsv by ascending code
    // and not in the order of the list.
    std::set<std::int32_t> codes;
    for (unsigned i = 0; i < parameterList->GetCount(); ++i)
        if (parameterList->IsChecked(i))
            codes.insert(GetParameterIdByName(parameterList->GetString(i).ToStdWstring()));
    // Zero in both steps means no thinning, and at most one of them is changed, since only one
    // button can be on.
    std::uint64_t frameStep = 0;
    double metreStep = 0;
    // A negative count is raised to 0 before the cast; -3 as an unsigned number would be an
    // enormous step.
    if (thinningButtons[1]->GetValue())
        frameStep = static_cast<std::uint64_t>(std::max(0, WholeNumber(framesField)));
    else if (thinningButtons[2]->GetValue())
        metreStep = static_cast<float>(WholeNumber(metresField));
    // All fields are read before the progress window appears, so a wrong number stops the export
    // without any work done.
    VWaySection range;
    range.end.m = static_cast<float>(WholeNumber(rangeFields[END_M]));
    range.end.km = WholeNumber(rangeFields[END_KM]);
    range.start.m = static_cast<float>(WholeNumber(rangeFields[START_M]));
    range.start.km = WholeNumber(rangeFields[START_KM]);

    const std::unique_ptr<VProgressInterface> progress(CreateProgressWindow(1, L"Сохранение отчета", false));
    VTextFileWriter writer(VWriterLocale::Classic);
    const std::uint64_t rows = ride->ExportCsv(writer, codes, frameStep, metreStep, range, sidewayBox->GetSelection(),
                                               options.separator, progress.get());
    // No rows alone is not a failure: a range without frames still gives a file. It becomes one
    // when the ride also holds an error text.
    if (rows == 0 && !ride->GetLastError().empty())
        throw VSIMPLE_EXCEPTION(L"Таблица не записана", ride->GetLastError());
    // SaveWriter returns its failure as text; throwing it lets OnSave show the message and keep
    // the dialog open.
    if (const std::wstring failure = SaveWriter(writer); !failure.empty())
        throw std::runtime_error(WStringToUtf8(failure));
}

void VSaveTableDialog::WriteStatisticsTable()
{
    const std::unique_ptr<VProgressInterface> progress(CreateProgressWindow(1, L"Сохранение в CSV", false));
    progress->SetRange(0, 100);
    progress->SetMessage(0, L"Загрузка априорной информации...");
    // The passport comes before the statistics because they are made from it. The result is not
    // tested here; a missing passport shows when the statistics fail to load.
    ride->Load(PRM_APRINFO);
    if (database)
        ride->LoadAprinfoOrUseFile(*database, VDateTime());
    progress->SetMessage(0, L"Загрузка статистических характеристик...");
    // Made from the passport among others: a ride that lost its own and has none from the database has none.
    if (!ride->Load(PRM_STATISTICS))
        throw VSIMPLE_EXCEPTION(MakeNotLoadedText(PRM_STATISTICS, L""), ride->GetLastError());
    progress->SetMessage(0, L"Сохранение [0%%]");

    const bool byPickets = groupingBox->GetSelection() == 0;
    // A reference into the ride's own statistics, so they must not be loaded again while the rows
    // are being written.
    const VStatList& records = byPickets ? ride->GetStatistics().pickets : ride->GetStatistics().kms;
    std::vector<const VStatColumn*> columns;
    for (const VStatColumn& column : StatColumns)
    {
        // The items are looked up by text, and the walk goes over StatColumns, so the file keeps
        // the table's column order.
        const int item = parameterList->FindString(Wx(column.item));
        if (item != wxNOT_FOUND && parameterList->IsChecked(static_cast<unsigned>(item)))
            columns.push_back(&column);
    }

    const std::wstring& separator = options.separator;
    VTextFileWriter writer(VWriterLocale::Classic);
    // Each cell is followed by a separator, the last one too, here and in the rows below, so the
    // counts agree. With pickets, only "Сигма" checked and ";" as separator, the heading is
    // "км;пк;Сигма;" and a row may be "12;3;0.5;".
    writer << L"км" << separator;
    if (byPickets)
        writer << L"пк" << separator;
    for (const VStatColumn* column : columns)
        if (column->deviation == nullptr)
            writer << column->item << separator;
        else
            writer << column->item << L" МО" << separator << column->item << L" ССКО" << separator;
    writer.WriteLineEnds(1);

    // A wrong number throws here, before SaveWriter has touched the file.
    VWayCoord start;
    VWayCoord end;
    start.m = static_cast<float>(WholeNumber(rangeFields[START_M]));
    start.km = WholeNumber(rangeFields[START_KM]);
    end.m = static_cast<float>(WholeNumber(rangeFields[END_M]));
    end.km = WholeNumber(rangeFields[END_KM]);
    for (const VStatData& record : records.records)
    {
        // A record that crosses the edge of the range is written whole; its values are not
        // recomputed for the part inside.
        if (!Overlaps(record, start, end))
            continue;
        writer << record.km << separator;
        if (byPickets)
            writer << record.picket << separator;
        for (const VStatColumn* column : columns)
        {
            // The value is read through the member pointer of the column, and the deviation
            // follows under the same test as in the heading, which keeps the cells under their
            // titles.
            writer << record.*(column->mean) << separator;
            if (column->deviation != nullptr)
                writer << record.*(column->deviation) << separator;
        }
        writer.WriteLineEnds(1);
    }
    if (const std::wstring failure = SaveWriter(writer); !failure.empty())
        throw std::runtime_error(WStringToUtf8(failure));
}

// Takes the text returned by a Save method. A non-empty one is logged, shown and answered with
// false.
bool VSaveTableDialog::ReportResult(const std::wstring& result)
{
    if (!result.empty())
    {
        GetProgramLog().Write(VLogRecord(result, LogLevelError));
        VMessageBox(Wx(result), wxString::FromUTF8("Ошибка при построении отчета"), wxOK, this);
        return false;
    }
    // A document that fails to open only brings up its error; the result stays true because the
    // report itself has been written.
    if (options.openAfterWriting)
        ShowingErrors(this, [this] { OpenDocumentWithCommand(DefaultOpenCommand, fileName); });
    return true;
}

// Replaces the ride by a fresh data set, so nothing loaded from an earlier file mixes into the
// report. Errors from Open pass to the caller, while the results of Load are not checked.
void VSaveTableDialog::OpenRide(const VFileName& file, std::initializer_list<std::int32_t> codes)
{
    ride = std::make_shared<VDataSet>();
    ride->Open(file.GetFullName(), VFileOpenMode::Read);
    for (std::int32_t code : codes)
        ride->Load(code);
}

// Writes the collected text to fileName with a byte order mark. On failure the general message is
// followed by the writer's own reason on a second line.
std::wstring VSaveTableDialog::SaveWriter(const VTextFileWriter& writer) const
{
    std::wstring refusal;
    if (writer.SaveToFile(fileName, VByteOrderMark::Written, &refusal))
        return std::wstring();
    return MakeSaveErrorText(fileName) + L"\n" + refusal;
}

// Writes the passport as the tag tree stored in the file. The tree saves itself, so the error text
// is made here and not by SaveWriter.
std::wstring VSaveTableDialog::SaveAprinfoFromFileHtml(const VFileName& file)
{
    OpenRide(file, {PRM_APRINFO});
    const VTagTree tree = ride->GetMultiData(PRM_APRINFO);
    return tree.SaveHtml(fileName, L"APRINFO из файла", GetParameterDisplayName(PRM_APRINFO), VTagDumpForm::HtmlTable)
               ? std::wstring()
               : MakeSaveErrorText(fileName);
}

// Takes the passport in its parsed form, unlike SaveAprinfoFromFileHtml, and sends a complete page
// with all lists through SaveWriter.
std::wstring VSaveTableDialog::SaveAprinfoDump(const VFileName& file)
{
    OpenRide(file, {PRM_APRINFO});
    return SaveWriter(ride->GetAprinfo().WriteHtmlReport(VHtmlFrame::Page, VAprinfoLists::All));
}

std::wstring VSaveTableDialog::SaveCurveMarksTable(const VFileName& file)
{
    // The empty list opens the ride without loading a parameter in advance; the table writer is
    // handed the open ride as it is.
    OpenRide(file, {});
    VTextFileWriter writer(VWriterLocale::Classic);
    ride->WriteCurveMarksTable(writer, options.separator, 0);
    return SaveWriter(writer);
}

std::wstring VSaveTableDialog::SaveWayMarkerTable(const VFileName& file)
{
    OpenRide(file, {PRM_APRINFO, PRM_WAY_MARKERS});
    VTextFileWriter writer(VWriterLocale::Classic);
    // Centimetres, as the operator-mark table has them: six significant digits would drop the metres of a ride far
    // from the origin.
    writer << std::fixed << std::setprecision(2);
    for (const VWayMarker& marker : ride->GetWayMarkerList().GetMarkers())
    {
        // A marker at 1234567.5 is written as 1234567.50; the default format would give
        // 1.23457e+06. The description closes the line with no separator after it.
        writer << marker.abscoord << options.separator << marker.GetDescription();
        writer.WriteLineEnds(1);
    }
    return SaveWriter(writer);
}

// The format number is passed through unchanged, and the separator from the options goes along
// with it.
std::wstring VSaveTableDialog::SaveSkoReport(const VFileName& file, int format)
{
    OpenRide(file, {});
    VTextFileWriter writer(VWriterLocale::Classic);
    ride->WriteSkoReportHtml(writer, format, options.separator);
    return SaveWriter(writer);
}

std::wstring VSaveTableDialog::SaveOpMarksTable(const VFileName& file)
{
    OpenRide(file, {});
    VTextFileWriter writer(VWriterLocale::Classic);
    ride->WriteOpMarksTable(writer, options.separator);
    return SaveWriter(writer);
}

std::wstring VSaveTableDialog::SaveMarkValuesTable(const VFileName& file)
{
    OpenRide(file, {});
    VTextFileWriter writer(VWriterLocale::Classic);
    // As in SaveOpMarksTable, the ride builds the rows, and this method adds only the separator
    // and the saving.
    ride->WriteMarkValuesTable(writer, options.separator);
    return SaveWriter(writer);
}

std::wstring VSaveTableDialog::SaveZeroLineTable(const VFileName& file, std::int32_t code)
{
    OpenRide(file, {});
    // Loaded here and not through OpenRide, which ignores the result: a parameter the file cannot
    // give must end in an error text before GetZeroLine is asked for it.
    if (!ride->Load(code))
        return L"Не удалось загрузить параметр из файла: " + GetParameterDisplayName(code);
    VTextFileWriter writer(VWriterLocale::Classic);
    ride->GetZeroLine(code).WriteTable(writer, options.separator);
    return SaveWriter(writer);
}
