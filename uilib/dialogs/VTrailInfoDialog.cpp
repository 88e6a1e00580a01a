/*
 * Shows one ride's database record and the counts of its stored results as a tree, and turns that
 * tree into an HTML page on request. The constructor builds the controls and then fills the tree
 * within one read-only transaction: first the ride's row, found by file name, then one count query
 * for each entry of a static table, bound to the id from that row. Saving reads nothing from the
 * database again. The page is made from the tree's items, so it reports the state at the time the
 * dialog was built.
 */
#include "uilib/dialogs/VTrailInfoDialog.h"

#include <memory>

#include <boost/format.hpp>

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/sizer.h>
#include <wx/treectrl.h>

#include "baselib/folders/VDirectory.h"
#include "baselib/folders/VFileName.h"
#include "baselib/progress/VProgressInterface.h"
#include "baselib/strlib/VTextFileWriter.h"
#include "baselib/tagtree/HtmlPage.h"
#include "baselib/types/Directions.h"
#include "baselib/types/VWayCoord.h"
#include "calclib/overstep/KmInstruction.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBTransaction.h"
#include "dblib/dblib/VIBTransactionGuard.h"
#include "uilib/common/DocumentFunctions.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/FileDialogPath.h"
#include "uilib/common/LabelledButton.h"
#include "uilib/common/VMessageBox.h"
#include "uilib/common/VProgressWindow.h"
#include "uilib/dialogs/TreeHtml.h"

namespace
{
// FillTree reads the columns by position, 0 for t.id up to 14 for t.nvps, so a column inserted or
// moved here shifts the indexes there. The joins are inner ones: a ride whose way, direction,
// instruction or kind id is null or has no matching row gives no result at all, and is reported as
// not found although its msr_trail row exists.
const char* const RideQuery =
    "select t.id, t.date_trail, t.date_comp, t.start_km, t.start_m, t.end_km, t.end_m, t.prog_version, d.code, "
    "d.name, w.code, t.enu_tsp_515_id, t.enu_crv_instruction_id, t.enu_type_of_trail_id, t.nvps from msr_trail t "
    "join adm_way w on t.adm_way_id = w.id join adm_direction d on w.adm_direction_id = d.id "
    "join enu_tsp_515 ets on t.enu_tsp_515_id = ets.id join enu_crv_instruction ec on t.enu_crv_instruction_id = ec.id "
    "join enu_type_of_trail ett on t.enu_type_of_trail_id = ett.id where t.filename = ?";

// One kind of stored result: the progress message, the count query over the ride's id (its one marker) and the
// label of its line; some kinds are listed only when the ride has rows of them.
struct VCountSection
{
    // UTF-8 text, widened through Utf8 before it is shown; the label field is handled the same
    // way.
    const char* message;
    // Must hold exactly one "?" and return a single number in its first column, since FillTree
    // binds only the ride's id and reads only row 0, column 0.
    const char* query;
    const char* label;
    // True drops the line at a count of 0; false keeps it, so that the user sees that nothing is
    // stored.
    bool onlyWhenPresent;
};

// The order here is the order of the lines in the tree, and the array's size sets the progress
// range, so a new kind needs only a new entry. Entries may overlap: the joint pictures are counted
// among the same msr_railgap rows as the joint assessments. The curve tables are joined to their
// plan elements because the ride's id is matched there.
const VCountSection CountSections[] = {
    {"Отступления", "select count(id) from msr_oversteps where msr_trail_id = ?", "Отступления", false},
    {"Километровая оценка", "select count(id) from msr_count_oversteps where msr_trail_id = ?", "Оценка километров",
     false},
    {"Кривые",
     "select count(msr_curve.id) from msr_curve inner join msr_plan_elem on msr_curve.msr_plan_elem_id = "
     "msr_plan_elem.id where msr_plan_elem.msr_trail_id = ?",
     "Кривые", false},
    {"Модельные кривые",
     "select count(msr_curve_model.id) from msr_curve_model inner join msr_plan_elem_model on "
     "msr_curve_model.msr_plan_elem_model_id = msr_plan_elem_model.id where msr_plan_elem_model.msr_trail_id = ?",
     "Модельные кривые", false},
    {"Покилометровая статистика", "select count(id) from msr_sssp_km where msr_trail_id = ?",
     "Покилометровая статистика", false},
    {"Попикетная статистика", "select count(id) from msr_sssp_picket where msr_trail_id = ?", "Попикетная статистика",
     false},
    {"Метки оператора", "select count(id) from msr_opmark where msr_trail_id = ?", "Метки оператора", false},
    {"Нестандартные километры", "select count(id) from msr_nst_km where msr_trail_id = ?", "Нестандартные километры",
     false},
    {"Метки шпал", "select count(id) from msr_spala_marker where msr_trail_id = ?", "Метки шпал", false},
    {"Зазоры", "select count(id) from msr_zaz where msr_trail_id = ?", "Зазоры", false},
    {"Магнитные зазоры", "select count(id) from msr_zaz_magn where msr_trail_id = ?", "Магнитные зазоры", false},
    {"Макс. изменения уклона", "select count(id) from msr_uklon where msr_trail_id = ?", "Макс. изменения уклона",
     false},
    {"Перекосы на базе кузова", "select count(id) from msr_per_kuz where msr_trail_id = ?", "Перекосы на базе кузова",
     true},
    {"Перекосы на базе тележки", "select count(id) from msr_per_tel where msr_trail_id = ?", "Перекосы на базе тележки",
     true},
    {"Элементы профиля", "select count(id) from msr_profile_elem where msr_trail_id = ?", "Элементы профиля", false},
    {"Сверхнормативные неровности на профиле",
     "select count(id) from msr_jag_plan_profile where type_elem='профиль' and msr_trail_id = ?",
     "Сверхнормативные неровности на профиле", false},
    {"Сверхнормативные неровности в плане",
     "select count(id) from msr_jag_plan_profile where type_elem='план' and msr_trail_id = ?",
     "Сверхнормативные неровности в плане", false},
    {"Маркеры", "select count(id) from msr_way_marker where msr_trail_id = ?", "Маркеры", false},
    {"Отжатия рельсов", "select count(id) from msr_pulled_rails where msr_trail_id = ?", "Отжатия рельсов", false},
    {"Участки оценки ППР", "select count(id) from msr_sections_canting where msr_trail_id = ?", "Участки оценки ППР",
     false},
    {"Отступления ППР", "select count(id) from msr_ovr_canting where msr_trail_id = ?", "Отступления ППР", false},
    {"Попикетная статистика ППР", "select count(id) from msr_ppr_stat_picket where msr_trail_id = ?",
     "Попикетная статистика ППР", false},
    {"Макс. ускорения", "select count(id) from msr_uskor where msr_trail_id = ?", "Макс. ускорения", false},
    {"Макс. ускорения вызванные неровностями", "select count(id) from msr_jag_uskor where msr_trail_id = ?",
     "Макс. ускорения вызванные неровностями", false},
    {"Попикетный износ", "select count(id) from msr_wear_picket where msr_trail_id = ?", "Попикетный износ", false},
    {"Длины рельс", "select count(id) from msr_cutting where msr_trail_id = ?", "Длины рельс", false},
    {"Комплексная оценка стыка", "select count(id) from msr_railgap where msr_trail_id = ?", "Комплексная оценка стыка",
     false},
    {"Изображения стыка", "select count(id) from msr_railgap where picture is not null and msr_trail_id = ?",
     "Изображения стыка", false},
    {"Импульсные неровности", "select count(id) from msr_impulse_jag where msr_trail_id = ?", "Импульсные неровности",
     false},
    {"Параметры балластной призмы", "select count(id) from msr_ballast_prism where msr_trail_id = ?",
     "Параметры балластной призмы", false},
    {"Параметры заполнения шпальных ящиков", "select count(id) from msr_crosstie_box_fill where msr_trail_id = ?",
     "Параметры заполнения шпальных ящиков", false},
    {"Параметры эквивалентной конусности", "select count(id) from msr_equiv_taper where msr_trail_id = ?",
     "Параметры эквивалентной конусности", false},
    {"Контрольные участки", "select count(id) from msr_check_sections where msr_trail_id = ?", "Контрольные участки",
     false},
    {"Участки оцениваемые по планируемым скоростям", "select count(id) from speed_sections where msr_trail_id = ?",
     "Участки оцениваемые по планируемым скоростям", true},
};

// Needed because the table holds narrow text while the tree lines are built with a wide format,
// which would widen a narrow string byte by byte and garble the Cyrillic. Text that is not valid
// UTF-8 comes back empty.
std::wstring Utf8(const char* text)
{
    return wxString::FromUTF8(text).ToStdWstring();
}
} // namespace

// The database is used only during construction and no reference to it is kept. The tree must
// exist before FillTree runs, and the fileName member, which the later save also uses, is set
// before the body.
VTrailInfoDialog::VTrailInfoDialog(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database,
                                   const std::wstring& fileName)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("Информация о проезде: ") + wxString(fileName), wxDefaultPosition,
               GetDefaultDialogSize(1), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      fileName(fileName)
{
    tree = new wxTreeCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT);
    okButton = NewLabelledButton(this, wxID_OK, wxString::FromUTF8("ОК"));
    saveButton = new wxButton(this, ID_SAVE_REPORT, wxString::FromUTF8("Сохранить отчет"));
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(okButton);
    buttons->Add(saveButton);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // Proportion 1 gives the tree all the extra height when the dialog is resized; the button row,
    // with 0, keeps its own.
    sizer->Add(tree, 1, wxALL | wxEXPAND, 5);
    sizer->Add(buttons, 0, wxALL, 5);
    SetSizer(sizer);
    // Only the save button needs a handler here: wxDialog itself closes on wxID_OK.
    Bind(wxEVT_BUTTON, &VTrailInfoDialog::OnSaveReport, this, ID_SAVE_REPORT);
    FillTree(*database);
}

// Runs once, from the constructor, and appends without clearing, so a second call would try to add
// another root.
void VTrailInfoDialog::FillTree(VIBDatabase& database)
{
    const wxTreeItemId root = tree->AddRoot(wxString(fileName));
    VIBTransaction transaction;
    database.StartReadOnlyTransaction(transaction);
    // A named local, so it lasts until the method is left by the end, the early return or an
    // exception. The progress window is declared after it and is therefore destroyed first.
    const VIBTransactionGuard exit(database, transaction);
    std::unique_ptr<VProgressInterface> progress(CreateProgressWindow(1, fileName, false));
    // One step for each count query; the ride query itself is not counted.
    progress->SetRange(0, static_cast<unsigned>(std::size(CountSections)));
    progress->SetPosition(0, 0);
    progress->SetMessage(0, L"Информация о проезде");

    VIBDataHandlerParameter ride;
    database.QueryWithParams(transaction, RideQuery, {MakeTextParam(fileName)}, ride);
    if (ride.GetRowCount() == 0)
    {
        // The progress window disables the other windows; it goes first, so that the box can be answered.
        progress.reset();
        // The dialog is still being constructed at this point, so the box is answered before the
        // dialog is shown.
        VMessageBox(wxString::FromUTF8("Информация о поездке не найдена в базе"),
                    wxString::FromUTF8("Ошибка при получении информации"), wxOK | wxICON_ERROR, this);
        return;
    }
    const auto add = [this, &root](const std::wstring& text) { tree->AppendItem(root, wxString(text)); };
    // Kept as text because it is both displayed and bound as the parameter of each count query
    // below.
    const std::wstring id = ReadText(ride, 0, 0);
    // Column 10 comes before column 9 here: direction code 101, way code 2 and name "North" read
    // as "101-2 (North)".
    add(L"Направление/путь: " + ReadText(ride, 0, 8) + L"-" + ReadText(ride, 0, 10) + L" (" + ReadText(ride, 0, 9) +
        L")");
    add(L"Дата проезда: " + ReadText(ride, 0, 1));
    add(L"Дата занесения: " + ReadText(ride, 0, 2));
    VWaySection section;
    section.start = VWayCoord(ReadInt(ride, 0, 3), static_cast<float>(ReadInt(ride, 0, 4)));
    section.end = VWayCoord(ReadInt(ride, 0, 5), static_cast<float>(ReadInt(ride, 0, 6)));
    add(L"Границы проезда: " + FormatWaySection(section));
    add(L"Версия программы: " + ReadText(ride, 0, 7));
    add(L"ID проезда: " + id);
    // Columns 11 to 13 hold ids, and their wording comes from functions of the program, not from
    // the joined reference tables.
    add(L"Инструкция по расшифровке: " + GetInstructionName(ReadInt(ride, 0, 11)));
    add(L"Инструкция по оценке кривых: " + GetInstructionName(ReadInt(ride, 0, 12)));
    add(L"Тип проезда: " + RideKindText(ReadInt(ride, 0, 13)));
    add(L"ВПС: " + ReadText(ride, 0, 14));

    const wxTreeItemId counts = tree->AppendItem(root, wxString::FromUTF8("Измерительная информация"));
    for (const VCountSection& kind : CountSections)
    {
        progress->Step(0);
        progress->SetMessage(0, Utf8(kind.message));
        VIBDataHandlerParameter rows;
        database.QueryWithParams(transaction, kind.query, {MakeTextParam(id)}, rows);
        // A count without grouping returns one row even when nothing matches, so row 0 can be read
        // without checking the row count.
        const std::int32_t count = ReadInt(rows, 0, 0);
        // With a count of 0, "Отступления" still gives "Отступления: 0 записей", while "Перекосы
        // на базе кузова" gives no line.
        if (count > 0 || !kind.onlyWhenPresent)
            tree->AppendItem(counts,
                             wxString(boost::str(boost::wformat(L"%1%: %2% записей") % Utf8(kind.label) % count)));
    }
    // Expands the root only; the node with the counts starts closed.
    tree->Expand(root);
    Centre(wxBOTH);
}

// The page is put together in memory before the user is asked for a name, so cancelling leaves
// nothing on disk.
void VTrailInfoDialog::OnSaveReport(wxCommandEvent&)
{
    VTextFileWriter page;
    // The ride's name is escaped because it may hold characters that have a meaning in HTML.
    page << HtmlPageHeader(HtmlEscape(L"Информация о файле: " + fileName), L"", VHtmlCharset::Utf8);
    WriteTreeHtml(page, *tree);
    page << HtmlPageFooter();
    // The stored name may hold a folder or characters a file name cannot; only its cleaned last part is offered.
    VFileName proposed(VDirectory::Instance().GetReportDir(), VFileName::SanitizeName(VFileName(fileName).GetName()));
    proposed.SetExtension(L"_trailInfo.html");
    // The chooser itself asks before an existing file is replaced, so the code below saves without
    // a check of its own.
    wxFileDialog chooser(this, wxString::FromUTF8("Сохранить отчет..."), wxString(proposed.GetPath()),
                         wxString(proposed.GetName()), wxString::FromUTF8("Файлы html|*.html"),
                         wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (chooser.ShowModal() != wxID_OK)
        return;
    const std::wstring path = ChosenFilePath(chooser).ToStdWstring();
    std::wstring refusal;
    // The reason for a failure arrives in refusal and is shown under the path; the return that
    // follows keeps an unwritten file from being opened.
    if (!page.SaveToFile(path, VByteOrderMark::Written, &refusal))
    {
        ShowErrorMessage(L"Не удалось сохранить файл: " + path + L"\n" + refusal, this);
        return;
    }
    // By now the report is on disk, so a failure to open it does not undo the save.
    ShowingErrors(this, [&] { OpenDocumentWithCommand(DefaultOpenCommand, path); });
}
