/*
 * Shows the contents of one ride file as a tree and starts the commands that work on that file.
 * All buttons arrive in OnButton, which opens a dialog or calls a command; where the file may have
 * changed, Rescan reads it again and records the change for the caller. The statement buttons take
 * a second step: they pop up a menu whose item ids are the statement kinds, and OnReportMenu
 * builds the chosen one. The member file is the current path for every command, so a rename must
 * update it before the next scan. A separate flag, databaseChanged, records renames and successful
 * database writes.
 */
#include "uilib/dialogs/VFileInfoDialog.h"

#include <exception>
#include <memory>
#include <utility>

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/treectrl.h>

#include "baselib/folders/VDirectory.h"
#include "baselib/progress/VProgressInterface.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/tagtree/HtmlPage.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dbwriter/RideWriter.h"
#include "uilib/common/DocumentFunctions.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/FileDialogPath.h"
#include "uilib/common/LabelledButton.h"
#include "uilib/common/UiInterfaceDialogs.h"
#include "uilib/common/VMessageBox.h"
#include "uilib/common/VProgressWindow.h"
#include "uilib/dialogs/TreeHtml.h"
#include "uilib/dialogs/VCopyParamDialog.h"
#include "uilib/dialogs/VCorrectTrailDialog.h"
#include "uilib/dialogs/VDataExportDialog.h"
#include "uilib/dialogs/VGraphSelectDialog.h"
#include "uilib/dialogs/VImportMeasureDialog.h"
#include "uilib/dialogs/VOpMarksDialog.h"
#include "uilib/dialogs/VRailViewDialog.h"
#include "uilib/dialogs/VRecountDialog.h"
#include "uilib/dialogs/VSaveTableDialog.h"
#include "uilib/drawing/VDrawingFrame.h"
#include "uilib/htmlexport/VAdminReport.h"
#include "uilib/joints/VAvikonDialog.h"
#include "uilib/joints/VComplexJointsDialog.h"
#include "uilib/lists/RideFileRename.h"

namespace
{
// The labels in this file are UTF-8 literals, so they are converted explicitly and not through the
// current locale.
wxString Text(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

// The id serves both as the window id and as the index into the buttons vector, so the button ids
// must stay below BUTTON_COUNT.
struct VButtonLabel
{
    int id;
    const char* label;
};

// In the order of the buttons' ids.
const VButtonLabel ButtonLabels[] = {
    {VFileInfoDialog::ID_SAVE_REPORT, "Сохранить отчет"},
    {VFileInfoDialog::ID_RESCAN, "Перечитать файл"},
    {VFileInfoDialog::ID_CORRECT_INFO, "Корректировать информацию о проезде"},
    {VFileInfoDialog::ID_RECOUNT, "Пересчет файла"},
    {VFileInfoDialog::ID_COPY_PARAMETERS, "Копирование параметров в другой файл"},
    {VFileInfoDialog::ID_CORRECT_OVERSTEPS, "Корректировка отступлений"},
    {VFileInfoDialog::ID_CORRECT_GAPS, "Корректировка зазоров и длин рельсов"},
    {VFileInfoDialog::ID_OPERATOR_MARKS, "Корректировка меток оператора"},
    {VFileInfoDialog::ID_IMPORT_MEASUREMENTS, "Загрузка измерений ППР/Радиоавионика"},
    {VFileInfoDialog::ID_AVIKON_PICTURES, "Загрузка изображений РА (Авикон)"},
    {VFileInfoDialog::ID_CAMERAS, "Подвагонные камеры"},
    {VFileInfoDialog::ID_GRAPHS, "Графики параметров"},
    {VFileInfoDialog::ID_COMPLEX_JOINTS, "Комплексная оценка стыка"},
    {VFileInfoDialog::ID_WRITE_DATABASE, "Занесение/обновление поездки в БД"},
    {VFileInfoDialog::ID_TABLE_MEASUREMENTS, "Измерения"},
    {VFileInfoDialog::ID_TABLE_OVERSTEPS, "Отступления, статистика, профиль"},
    {VFileInfoDialog::ID_TABLE_CURVES, "Кривые"},
    {VFileInfoDialog::ID_TABLE_JOINTS, "Стыки, шпалы"},
    {VFileInfoDialog::ID_TABLE_OTHER, "Прочее"},
};

// One item of a statement menu; kind 0 is a separator.
struct VReportItem
{
    // Null for a separator; ShowReportMenu tests the kind first and never converts a null label.
    const char* label;
    int kind;
};

// In these four tables the kind is at once the menu item id and the number given to VAdminReport.
// A new entry must lie between FIRST_REPORT_KIND and LAST_REPORT_KIND, or OnReportMenu refuses it.
// Rows are in display order, which need not follow the numbers.
const std::vector<VReportItem> OverstepReports = {
    {"Априорная информация из базы", 1001},
    {nullptr, 0},
    {"Отступления", 1003},
    {"Балловая оценка проезда (ПУ-32)", 1004},
    {"Балловая оценка проезда (XML ГОРС)", 1005},
    {"Путеизмерительная лента", 1006},
    {nullptr, 0},
    {"Боковые пути", 1007},
    {nullptr, 0},
    {"Покилометровая статистика", 1008},
    {"Попикетная статистика", 1009},
    {nullptr, 0},
    {"Элементы профиля", 1010},
    {"Отвод уклона", 1011},
};

const std::vector<VReportItem> CurveReports = {
    {"Кривые", 1012},
    {"Метки кривых", 1023},
    {"Попикетный износ на кривых", 1017},
    {"Позвеньевой износ на кривых", 1014},
    {"Распределение износа", 1018},
    {"Участки с износом превышающим порог", 1019},
    {"Участки износа нерабочей грани упорной нити, превышающие порог", 1020},
    {"Участки износа с превышением порогов 5/12/15/20 мм", 1021},
    {"Участки ФПО на кривых", 1015},
    {"Пикеты с ограничениями скорости", 1016},
    {"Сопряжения кривых", 1022},
    {nullptr, 0},
    {"Модельные кривые", 1024},
    {"Метки модельных кривых", 1025},
    {nullptr, 0},
    {"Прямые", 1026},
};

const std::vector<VReportItem> JointReports = {
    {"Износ рамного рельса (HTML)", 1027},
    {"Износ рамного рельса (CSV)", 1028},
    {"Отжатия", 1029},
    {"Длины рельсов", 1030},
    {"Комплексная оценка стыка", 1031},
    {"Изображения подвагонных камер (зазоры)", 1032},
    {"Стыки (Радиоавионика)", 1033},
    {nullptr, 0},
    {"Шпалы и балласт", 1034},
    {"Плечо балластной призмы", 1035},
    {"Глубина заполнения шпальных ящиков", 1036},
    {"Эквивалентная конусность", 1037},
    {"Угон плетей бесстыкового пути", 1038},
};

const std::vector<VReportItem> OtherReports = {
    {"Величины ПР/НПК на участках пути", 1039},
    {"Статистика ППР на пикетах", 1040},
    {"Диаграммы поперечных сечений рельсов", 1041},
    {"Износ и приведенный износ на пикетах", 1042},
    {nullptr, 0},
    {"Ускорения кузова", 1043},
    {"Ускорения вызванные неровностями", 1044},
    {"Показатель комфорта при прохождении кривых", 1045},
    {"Показатель комфорта при дискретных событиях", 1046},
    {"Приведенные ускорения на буксе", 1047},
    {"Импульсные неровности", 1048},
    {"Покилометровые характеристики неровностей на поверхности катания", 1049},
    {nullptr, 0},
    {"Контрольные участки", 1050},
    {"Данные оценки ремонта", 1051},
};

// The default branch stands for ID_TABLE_OTHER: OnButton asks for a menu only for the four
// statement buttons that have a table.
const std::vector<VReportItem>& ReportItems(int button)
{
    switch (button)
    {
    case VFileInfoDialog::ID_TABLE_OVERSTEPS:
        return OverstepReports;
    case VFileInfoDialog::ID_TABLE_CURVES:
        return CurveReports;
    case VFileInfoDialog::ID_TABLE_JOINTS:
        return JointReports;
    default:
        return OtherReports;
    }
}

void ShowUnknownId(const char* what, int id, wxWindow* parent)
{
    VMessageBox(Text(what) + wxString::Format("%d", id), wxMessageBoxCaptionStr, wxOK | wxCENTRE, parent);
}

// Runs one import; what it throws is added to the errors and counts as no change.
bool GuardedImport(const std::function<bool()>& import, std::wstring& errors)
{
    // Catching everything here lets the remaining chosen imports run after one has failed. The
    // errors string is shared by all of them, so messages collect one per line and are shown
    // together at the end.
    try
    {
        return import();
    }
    catch (...)
    {
        errors += CurrentExceptionText(VErrorText::Message) + L"\n";
    }
    return false;
}
} // namespace

// The parameters database and commands are moved into members of the same name, so inside this
// body those names mean the emptied parameters. The helper methods called below see the members.
// The tree and the buttons are created before LayOut puts them into sizers, and the scan comes
// last.
VFileInfoDialog::VFileInfoDialog(wxWindow* parent, const VFileName& ride, boost::shared_ptr<VIBDatabase> database,
                                 VFileInfoCommands commands)
    : wxDialog(parent, wxID_ANY, Text("Информация о файле: ") + wxString(ride.GetName()), wxDefaultPosition,
               wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER),
      database(std::move(database)), commands(std::move(commands))
{
    tree = new wxTreeCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT);
    tree->SetMinSize(wxSize(640, 640));
    CreateButtons();
    LayOut();
    // Bound without an id, so every button event that reaches the dialog comes here, OK included.
    // OnButton must therefore end the modal loop itself.
    Bind(wxEVT_BUTTON, &VFileInfoDialog::OnButton, this);
    Bind(wxEVT_MENU, &VFileInfoDialog::OnReportMenu, this);
    ScanFile(ride);
}

VFileInfoDialog::~VFileInfoDialog() = default;

// Creates all buttons as children of the dialog and leaves their placing to LayOut. The OK button
// is kept in its own member because wxID_OK is not an index into the vector.
void VFileInfoDialog::CreateButtons()
{
    auto* ok = NewLabelledButton(this, wxID_OK, Text("ОК"));
    ok->SetDefault();
    // The vector starts with null pointers, and the loop fills each slot by button id, so
    // GetButton may be used only after it.
    buttons.resize(BUTTON_COUNT);
    for (const VButtonLabel& button : ButtonLabels)
        buttons[static_cast<std::size_t>(button.id)] = new wxButton(this, button.id, Text(button.label));
    okButton = ok;
    GetButton(ID_TABLE_MEASUREMENTS)->Disable();
    // The commands that the workstation keeps above the dialogs are there only when it gave them.
    GetButton(ID_CORRECT_OVERSTEPS)->Enable(static_cast<bool>(commands.correctOversteps));
    // A disabled button is the guard for an empty function: OnButton calls commands.correctGaps
    // without testing it, and calling an empty std::function throws. The same holds for
    // correctOversteps.
    GetButton(ID_CORRECT_GAPS)->Enable(static_cast<bool>(commands.correctGaps));
    GetButton(ID_IMPORT_MEASUREMENTS)->Enable(commands.HasImports());
}

void VFileInfoDialog::LayOut()
{
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->Add(okButton);
    bottom->Add(GetButton(ID_SAVE_REPORT));
    bottom->Add(GetButton(ID_RESCAN));

    auto* column = new wxBoxSizer(wxVERTICAL);
    // The order on screen is set by this list, not by the ids; copying parameters, for instance,
    // comes last in the block.
    for (int id : {ID_CORRECT_INFO, ID_RECOUNT, ID_CORRECT_OVERSTEPS, ID_CORRECT_GAPS, ID_OPERATOR_MARKS,
                   ID_COPY_PARAMETERS})
        column->Add(GetButton(id), 0, wxEXPAND);
    column->AddSpacer(GetCharHeight());
    for (int id : {ID_IMPORT_MEASUREMENTS, ID_AVIKON_PICTURES, ID_CAMERAS, ID_GRAPHS, ID_COMPLEX_JOINTS,
                   ID_WRITE_DATABASE})
        column->Add(GetButton(id), 0, wxEXPAND);
    auto* tables = new wxStaticBoxSizer(wxVERTICAL, this, Text("Сохранить как таблицу"));
    // Relies on the ids of the table buttons being consecutive from ID_TABLE_MEASUREMENTS to
    // ID_TABLE_OTHER. An id inserted between them would move its button into this frame.
    for (int id = ID_TABLE_MEASUREMENTS; id <= ID_TABLE_OTHER; ++id)
    {
        // The buttons were created as children of the dialog, but controls in a static box sizer
        // belong to its box. Their click events still travel up through the parents to the
        // dialog's handler.
        GetButton(id)->Reparent(tables->GetStaticBox());
        tables->Add(GetButton(id), 0, wxEXPAND);
    }
    column->Add(tables, 0, wxEXPAND);

    auto* upper = new wxBoxSizer(wxHORIZONTAL);
    // Only the tree has a proportion of 1, so it takes the extra width when the dialog is resized,
    // and the button column keeps its own.
    upper->Add(tree, 1, wxEXPAND | wxALL, 5);
    upper->Add(column, 0, wxALL, 5);
    auto* whole = new wxBoxSizer(wxVERTICAL);
    whole->Add(upper, 1, wxEXPAND);
    whole->Add(bottom, 0, wxALL, 5);
    SetSizerAndFit(whole);
    Centre(wxBOTH);
}

void VFileInfoDialog::SetFileTitle()
{
    SetTitle(Text("Информация о файле: ") + wxString(file.GetName()));
}

// The common last step of the commands that may have altered the ride file. The title is set again
// because file may hold a new name after a correction. The first scan in the constructor calls
// ScanFile directly, so merely opening the dialog does not set fileChanged, while the plain rescan
// button does.
void VFileInfoDialog::Rescan()
{
    ScanFile(file);
    SetFileTitle();
    fileChanged = true;
}

// Builds the whole page in memory from the tree as it stands, without reading the ride file again.
// The caller decides where it is saved.
VTextFileWriter VFileInfoDialog::MakeReportPage() const
{
    VTextFileWriter page(VWriterLocale::Current);
    page << std::fixed;
    // The name is escaped because a file name may contain characters such as an ampersand that
    // have a meaning in HTML.
    page << HtmlPageHeader(HtmlEscape(L"Информация о файле: " + file.GetName()), L"", VHtmlCharset::Utf8);
    WriteTreeHtml(page, *tree);
    page << HtmlPageFooter();
    return page;
}

void VFileInfoDialog::OnButton(wxCommandEvent& event)
{
    const int id = event.GetId();
    // For dialogs that answer wxID_OK when they changed the file; any other result leaves the tree
    // and the flags as they are.
    const auto rescanOnOk = [this](int result)
    {
        if (result == wxID_OK)
            Rescan();
    };
    switch (id)
    {
    case wxID_OK:
    // The button id becomes the result of ShowModal. What was changed meanwhile is told by the
    // flags, not by this result.
    case wxID_CANCEL:
        EndModal(id);
        break;
    case ID_SAVE_REPORT:
        SaveReport();
        break;
    case ID_RESCAN:
        Rescan();
        break;
    case ID_CORRECT_INFO:
        CorrectRideInformation();
        break;
    case ID_RECOUNT:
    {
        VRecountDialog dialog(this, file.GetFullName());
        rescanOnOk(dialog.ShowModal());
        break;
    }
    case ID_COPY_PARAMETERS:
    {
        VCopyParamDialog dialog(this, file.GetFullName());
        rescanOnOk(dialog.ShowModal());
        break;
    }
    case ID_CORRECT_OVERSTEPS:
        // The command answers whether it changed the ride, and only then is the file read again.
        if (commands.correctOversteps(this, file))
            Rescan();
        break;
    case ID_CORRECT_GAPS:
        if (commands.correctGaps(this, file, database))
            Rescan();
        break;
    case ID_OPERATOR_MARKS:
    {
        VOpMarksDialog dialog(this, file.GetFullName(), VDirectory::Instance().GetReportDir().GetFullName());
        rescanOnOk(dialog.ShowModal());
        break;
    }
    case ID_IMPORT_MEASUREMENTS:
        ImportMeasurements();
        break;
    case ID_AVIKON_PICTURES:
        LoadAvikonPictures();
        break;
    case ID_CAMERAS:
        ShowCameras();
        break;
    case ID_GRAPHS:
        OpenGraphs();
        break;
    case ID_COMPLEX_JOINTS:
    {
        VComplexJointsDialog dialog(this, file.GetFullName(), database);
        rescanOnOk(dialog.ShowModal());
        break;
    }
    case ID_WRITE_DATABASE:
        WriteToDatabase();
        break;
    case ID_TABLE_OVERSTEPS:
    case ID_TABLE_CURVES:
    case ID_TABLE_JOINTS:
    case ID_TABLE_OTHER:
        ShowReportMenu(id);
        break;
    default:
        // Reached by an id without a case above; the number in the message shows which button
        // lacks its handler.
        ShowUnknownId("Button id ", id, this);
        break;
    }
}

// Saves the page under a name the user picks, proposed from the ride's name in the report folder,
// and then opens it. A cancelled chooser leaves without writing anything.
void VFileInfoDialog::SaveReport()
{
    const VTextFileWriter page = MakeReportPage();
    VFileName proposed(VDirectory::Instance().GetReportDir(), file.GetName());
    proposed.SetExtension(L"_fileInfo.html");
    wxFileDialog chooser(this, Text("Сохранить отчет..."), wxString(proposed.GetPath()), wxString(proposed.GetName()),
                         Text("Файлы html|*.html"), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (chooser.ShowModal() != wxID_OK)
        return;
    const std::wstring path = ChosenFilePath(chooser).ToStdWstring();
    std::wstring refusal;
    // The chooser has already asked about replacing an existing file, so no question is needed
    // here. On failure the reason comes back in refusal and the document is not opened.
    if (!page.SaveToFile(path, VByteOrderMark::Written, &refusal))
    {
        ShowErrorMessage(L"Не удалось сохранить файл: " + path + L"\n" + refusal, this);
        return;
    }
    // The report is already on disk at this point, so a failure to open it is only shown and does
    // not undo the save.
    ShowingErrors(this, [&] { OpenDocumentWithCommand(DefaultOpenCommand, path); });
}

void VFileInfoDialog::CorrectRideInformation()
{
    {
        // The dialog lives in an inner block, so it and the ride object it owns are destroyed
        // before Rescan reads the file.
        VCorrectTrailDialog dialog(this, file, database);
        // The correction dialog saves the contents in place under the old name; the rename is done
        // here. When the two paths are equal there is nothing to rename.
        if (dialog.ShowModal() == wxID_OK && dialog.GetFilePath() != file.GetFullName())
        {
            // The correction dialog answers a plain name in the ride's own folder; a file that took the name
            // since is not replaced.
            const std::wstring failure = RenameRideFile(file.GetFullName(), dialog.GetFilePath());
            // An empty text means success. After a failure file keeps the old path, under which
            // the corrected ride still lies.
            if (!failure.empty())
                ShowErrorMessage(failure, this);
            else
            {
                // Must precede Rescan, which reads whatever path file holds. A rename also sets
                // databaseChanged, while a correction without one does not.
                file = VFileName(dialog.GetFilePath());
                databaseChanged = true;
            }
        }
    }
    // Runs whatever the outcome was, so fileChanged is set here even after a cancelled correction.
    Rescan();
}

// Runs the imports ticked in the dialog, one after another in the order of the table below, and
// reads the ride again once if at least one of them changed it.
void VFileInfoDialog::ImportMeasurements()
{
    VImportMeasureDialog dialog(this, file);
    if (dialog.ShowModal() != wxID_OK)
        return;
    // Three of the imports take a list of rides; here it holds just the one shown.
    const std::vector<VFileName> files{file};
    // Pairs each check box with its import under one common signature. The first two commands take
    // no error text, so their lambdas ignore it and can report a failure only by throwing.
    const std::vector<std::pair<const wxCheckBox*, std::function<bool(std::wstring&)>>> imports = {
        {dialog.pprMeasures, [&](std::wstring&) { return commands.importPprData(file); }},
        {dialog.pprDiagrams, [&](std::wstring&) { return commands.importPprRailProfiles(file); }},
        {dialog.raGaps, [&](std::wstring& errors) { return commands.importRaGaps(files, errors); }},
        {dialog.raSleepers, [&](std::wstring& errors) { return commands.importRaSleepers(files, errors); }},
        {dialog.raBeaconShifts, [&](std::wstring& errors) { return commands.importRaBeaconShifts(files, errors); }},
    };
    bool changed = false;
    std::wstring errors;
    // The import stands to the left of the || on purpose: with changed first, a successful import
    // would short-circuit the expression and the next ones would never run. If the first returns
    // true and the second false, changed stays true. The init-capture is needed because a
    // structured binding cannot be captured by plain reference in C++17.
    for (const auto& [box, import] : imports)
        if (IsChosen(box))
            changed = GuardedImport([&, run = import] { return run(errors); }, errors) || changed;
    // Errors and changes are independent: one import may fail while another succeeds, and then the
    // message is shown first and the file is read again afterwards.
    if (!errors.empty())
        VMessageBox(wxString(errors), Text("Ошибки при импорте измерений"), wxOK | wxICON_ERROR, this);
    if (changed)
        Rescan();
}

void VFileInfoDialog::LoadAvikonPictures()
{
    // Shared ownership, because the ride is handed to the dialog as a shared pointer.
    const auto ride = std::make_shared<VDataSet>();
    if (!ride->OpenWithLosses(file.GetFullName(), VFileOpenMode::Read))
    {
        VMessageBox(Text("Не доступен файл: ") + wxString(file.GetFullName()), wxMessageBoxCaptionStr,
                    wxOK | wxCENTRE, this);
        return;
    }
    VAvikonDialog dialog(this, ride);
    if (dialog.ShowModal() == wxID_OK)
        Rescan();
}

void VFileInfoDialog::ShowCameras()
{
    const auto ride = std::make_shared<VDataSet>();
    // The viewer shows what the file gives; a file that does not open is said so, not shown empty.
    if (!ride->OpenWithLosses(file.GetFullName(), VFileOpenMode::Read))
    {
        VMessageBox(Text("Не доступен файл: ") + wxString(file.GetFullName()), wxMessageBoxCaptionStr,
                    wxOK | wxCENTRE, this);
        return;
    }
    // The database is optional here; without one the viewer gets the ride just as it was opened.
    if (database)
        ride->LoadAprinfoOrUseFile(*database, VDateTime());
    VRailViewDialog dialog(this, ride);
    if (dialog.ShowModal() == wxID_OK)
        Rescan();
}

// Lets the user choose a graph and opens it in a separate frame that outlives this call. The
// dialog keeps one pointer to the frame, and the graphs button stays disabled while that frame is
// open, so there is never a second one.
void VFileInfoDialog::OpenGraphs()
{
    VGraphSelectDialog chooser(this, VDirectory::Instance().GetProgramGraphicsDir().GetFullName(),
                               stationRide ? L"station" : L"main", lastGraphName, lastGraphGroup);
    if (chooser.ShowModal() != wxID_OK)
        return;
    std::unique_ptr<VProgressInterface> progress(CreateProgressWindow(1, L"Графики: " + file.GetName(), false));
    progress->SetMessage(0, L"Подготовка ...");
    progress->SetRange(0, 2);
    const std::shared_ptr<VParameterDrawing> drawing = chooser.GetSelectedGraph();
    // Remembered before the drawing is built, so the next chooser gets this choice even if
    // building fails.
    lastGraphName = drawing->GetName();
    lastGraphGroup = GetGroupName(*drawing);
    graphFrame = new VDrawingFrame(this, wxID_ANY, wxString(drawing->GetName()), wxDefaultPosition, wxDefaultSize,
                                   wxDEFAULT_FRAME_STYLE, "VDrawingFrame");
    // The id limits the handler to close events of this frame, so closing the dialog itself does
    // not run it.
    Bind(wxEVT_CLOSE_WINDOW, &VFileInfoDialog::OnGraphFrameClose, this, graphFrame->GetId());
    InstallUiInterfaces(drawing, graphFrame);
    // Built tells whether the whole lambda ran without an error. Freeze is its first step, so both
    // branches below that still have a frame must call Thaw to balance it.
    const bool built = ShowingErrors(this,
                                     [&]
                                     {
                                         graphFrame->Freeze();
                                         drawing->Build({file}, database, waySection);
                                         graphFrame->SetDrawing(drawing);
                                     });
    // A drawing the frame cannot take closes the frame, and its close handler has let it go.
    if (built && graphFrame)
    {
        graphFrame->Show();
        graphFrame->Thaw();
        GetButton(ID_GRAPHS)->Disable();
    }
    else if (graphFrame)
    {
        graphFrame->Thaw();
        // Closing and not destroying directly leads through the same handler as a close by the
        // user, which clears graphFrame and enables the button again.
        graphFrame->Close(false);
    }
    progress->SetMessage(0, L"Завершение");
    progress->SetPosition(0, 2);
}

void VFileInfoDialog::OnGraphFrameClose(wxCloseEvent&)
{
    // Deferred: the frame is still handling its close event.
    if (graphFrame)
        graphFrame->Destroy();
    // Cleared at once, so later code that tests graphFrame does not use a frame waiting for
    // destruction. Rescan follows because work in the frame may have altered the ride.
    graphFrame = nullptr;
    Rescan();
    GetButton(ID_GRAPHS)->Enable();
}

void VFileInfoDialog::WriteToDatabase()
{
    // False selects the remembered mode: the boxes start from the last choice.
    VDataExportDialog chooser(this, L"Выберите данные для экспорта", false);
    if (chooser.ShowModal() != wxID_OK)
        return;
    // This call also stores the ticks in the settings file, so the choice is kept even when the
    // database write below fails.
    const std::set<VDataExportKind> selection = chooser.GetSelection();
    std::vector<VFileName> written;
    std::wstring notices;
    // The writer returns its errors as text, puts the rides it stored into written, and gets a
    // factory with which it opens its own progress windows. Rescan is not called afterwards, so
    // fileChanged keeps its value.
    const std::wstring errors = WriteRideToDatabase(
        database, {file}, false, false, std::set<int>(selection.begin(), selection.end()), written,
        [](int bars, const wchar_t* title, VProgressCancel cancel)
        {
            return std::unique_ptr<VProgressInterface>(
                CreateProgressWindow(static_cast<unsigned>(bars), title, cancel == VProgressCancel::Enabled));
        },
        &notices);
    // What was stored but left out follows the errors.
    const std::wstring message = errors + notices;
    if (!message.empty())
        VMessageBox(wxString(message), wxMessageBoxCaptionStr, wxOK | wxCENTRE, this);
    // The caller reloads the database's rides only when the ride went in.
    databaseChanged = databaseChanged || !written.empty();
}

void VFileInfoDialog::ShowReportMenu(int id)
{
    wxMenu menu;
    for (const VReportItem& item : ReportItems(id))
    {
        if (item.kind == 0)
            menu.AppendSeparator();
        else
            menu.Append(item.kind, Text(item.label));
    }
    // PopupMenu returns only when the menu is dismissed, which is why the menu may live on the
    // stack. The chosen item arrives as a menu event in OnReportMenu; dismissing the menu without
    // a choice does nothing.
    PopupMenu(&menu);
}

void VFileInfoDialog::OnReportMenu(wxCommandEvent& event)
{
    const int kind = event.GetId();
    // The handler is bound without an id, so the range is checked before the number is used as a
    // statement kind. Both limits are included.
    if (kind < FIRST_REPORT_KIND || kind > LAST_REPORT_KIND)
    {
        ShowUnknownId("Menu item id ", kind, this);
        return;
    }
    const VAdminReport report(kind, file, database);
    // The report supplies the proposed output name, and the dialog returns the name to write to.
    // The statement is built only after the user accepts, and its result goes back to the same
    // dialog to be reported.
    VSaveTableDialog dialog(this, VSaveTableDialog::KIND_FILE, file.GetFullName(), report.GetOutputName(), database);
    if (dialog.ShowModal() != wxID_OK)
        return;
    dialog.ReportResult(report.Build(dialog.GetFileName()));
}
