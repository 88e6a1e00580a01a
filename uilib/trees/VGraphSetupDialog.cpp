/*
 * Lets the user edit a graph description held in memory and writes it to an XML file on OK. The
 * tree on the left chooses the description, one of its areas or one of an area's graphs, and the
 * notebook on the right then shows a main and an additional page for that kind of item. Filling a
 * page copies values into the controls, and the control handlers copy each change straight back
 * into the object found through currentArea and currentGraph. Those indexes therefore have to be
 * set before a page is filled, because setting a text field from code also runs its handler.
 * Cancelling needs no undo, since the file is written in OnOK and nowhere else here.
 */
#include "uilib/trees/VGraphSetupDialog.h"

#include "baselib/strlib/VException.h"
#include "grlib/drawing/CairoHelpers.h"
#include "grlib/drawing/VGraphDataSourceList.h"
#include "uilib/common/DocumentFunctions.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/LabelledButton.h"
#include "uilib/trees/VGraphicsTree.h"

#include <wx/button.h>
#include <wx/gbsizer.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/splitter.h>

#include <charconv>
#include <cstdio>

namespace
{

// These two texts are stored as they stand in scale_method and compared with it when an area is
// shown, so they are data as well as wording. With a changed LimitsMethod, an area holding the old
// text would open in scale mode.
const wchar_t* const LimitsMethod = L"Предельные значения";
const wchar_t* const ScaleMethod = L"Масштаб";
// Stored in min_y or max_y in place of a number. The user sees it as a ticked box beside an empty,
// disabled field, not as a word.
const wchar_t* const AutoValue = L"auto";
// The choices of the three combo boxes of the description page. The description holds them as 0
// for the first of a pair and 1 for the second, and the handlers tell them apart by comparing the
// chosen text with these constants, so list and comparison have to share them.
const wchar_t* const DatabaseSource = L"База данных";
const wchar_t* const FileSource = L"Файл";
const wchar_t* const MeasuredBounds = L"По измерениям";
const wchar_t* const SelectedBounds = L"По выбранному участку";
const wchar_t* const CurrentDate = L"Текущая";
const wchar_t* const RideDate = L"Дата поездки";

// The ten colours of "Цвет по умолчанию" under the line pickers.
const unsigned char DefaultLineColours[VGraphSetupDialog::ColourCount][3] = {
    {51, 51, 255}, {51, 255, 51}, {255, 0, 255},  {153, 153, 0}, {51, 153, 204},
    {153, 51, 102}, {255, 204, 51}, {51, 153, 51}, {51, 255, 255}, {0, 0, 0}};

std::wstring Text(const wxCommandEvent& event)
{
    return event.GetString().ToStdWstring();
}

// The whole text as a number in the C locale; nothing otherwise.
bool ParseNumber(const std::string& text, double& value)
{
    // value is written only on success, so a caller keeps its old number otherwise. "0.25" gives
    // 0.25, while "0,25" is refused because parsing stops at the comma, before the end of the
    // text. A leading space or plus sign is refused too.
    if (text.empty())
        return false;
    double parsed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (error != std::errc() || end != text.data() + text.size())
        return false;
    value = parsed;
    return true;
}

wxStaticText* Caption(wxWindow* parent, const wchar_t* text)
{
    return new wxStaticText(parent, wxID_ANY, text);
}

// The box starts with no choice made; the Show methods pick one later through SelectText.
wxComboBox* Combo(wxWindow* parent, int id, std::initializer_list<const wchar_t*> choices, long style)
{
    wxArrayString texts;
    for (const wchar_t* choice : choices)
        texts.Add(choice);
    return new wxComboBox(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, texts, style);
}

// Starts at 0 and accepts whole numbers from 0 to 100, which suits both the margins in millimetres
// and the percentages of an area.
wxSpinCtrl* Spin(wxWindow* parent, int id)
{
    return new wxSpinCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0, 100, 0);
}

// A text that the list does not hold leaves the box empty.
void SelectText(wxComboBox* combo, const wxString& text)
{
    // The search is case-sensitive and wants the whole entry. Choosing the entry from code sends
    // no combo box event, so filling a page this way does not run the selection handlers.
    const int index = text.empty() ? wxNOT_FOUND : combo->FindString(text, true);
    combo->SetSelection(index);
    // A read-only box takes only texts of its list through SetValue.
    if (index == wxNOT_FOUND)
        combo->wxTextEntry::ChangeValue(wxString());
}

} // namespace

// The spin controls are bound through EVT_TEXT, so typing and the arrows reach one handler. All
// pickers of a colour row share one id, and so one entry serves the whole row; the row's slider
// goes to the overload of the same handler that takes a scroll event. EVT_TEXT also arrives when a
// field is set from code, which the page filling has to reckon with.
wxBEGIN_EVENT_TABLE(VGraphSetupDialog, wxDialog)
    EVT_TEXT(NameId, VGraphSetupDialog::OnNameText)
    EVT_TEXT(GroupId, VGraphSetupDialog::OnGroupText)
    EVT_TEXT(LeftMarginId, VGraphSetupDialog::OnLeftMarginText)
    EVT_TEXT(TopMarginId, VGraphSetupDialog::OnTopMarginText)
    EVT_TEXT(RightMarginId, VGraphSetupDialog::OnRightMarginText)
    EVT_TEXT(BottomMarginId, VGraphSetupDialog::OnBottomMarginText)
    EVT_COMBOBOX(AprinfoSourceId, VGraphSetupDialog::OnAprinfoSourceSelected)
    EVT_TEXT(ScaleXId, VGraphSetupDialog::OnScaleXText)
    EVT_COMBOBOX(TrackBoundsId, VGraphSetupDialog::OnTrackBoundsSelected)
    EVT_COMBOBOX(DateId, VGraphSetupDialog::OnDateSelected)
    EVT_TEXT(AreaNameId, VGraphSetupDialog::OnAreaNameText)
    EVT_TEXT(RelSizeId, VGraphSetupDialog::OnRelSizeText)
    EVT_TEXT(RelPosId, VGraphSetupDialog::OnRelPosText)
    EVT_TEXT(YLegendId, VGraphSetupDialog::OnYLegendText)
    EVT_TEXT(AvailScalesId, VGraphSetupDialog::OnAvailScalesText)
    EVT_TEXT(ScaleYId, VGraphSetupDialog::OnScaleYText)
    EVT_CHECKBOX(RelativeId, VGraphSetupDialog::OnRelativeCheck)
    EVT_CHECKBOX(ShowFrameId, VGraphSetupDialog::OnShowFrameCheck)
    EVT_CHECKBOX(ShowNameId, VGraphSetupDialog::OnShowNameCheck)
    EVT_CHECKBOX(ShowXLinesId, VGraphSetupDialog::OnShowXLinesCheck)
    EVT_CHECKBOX(ShowXCoordId, VGraphSetupDialog::OnShowXCoordCheck)
    EVT_CHECKBOX(ShowYLinesId, VGraphSetupDialog::OnShowYLinesCheck)
    EVT_CHECKBOX(ShowYCoordId, VGraphSetupDialog::OnShowYCoordCheck)
    EVT_CHECKBOX(ShowXScaleId, VGraphSetupDialog::OnShowXScaleCheck)
    EVT_CHECKBOX(ShowYScaleId, VGraphSetupDialog::OnShowYScaleCheck)
    EVT_CHECKBOX(ShowYLegendId, VGraphSetupDialog::OnShowYLegendCheck)
    EVT_CHECKBOX(ShowLocatorId, VGraphSetupDialog::OnShowLocatorCheck)
    EVT_RADIOBUTTON(LimitsRadioId, VGraphSetupDialog::OnLimitsRadio)
    EVT_RADIOBUTTON(ScaleRadioId, VGraphSetupDialog::OnScaleRadio)
    EVT_CHECKBOX(MinAutoId, VGraphSetupDialog::OnMinAutoCheck)
    EVT_CHECKBOX(MaxAutoId, VGraphSetupDialog::OnMaxAutoCheck)
    EVT_TEXT(MinId, VGraphSetupDialog::OnMinText)
    EVT_TEXT(MaxId, VGraphSetupDialog::OnMaxText)
    EVT_TEXT(GraphNameId, VGraphSetupDialog::OnGraphNameText)
    EVT_TEXT(GraphLegendId, VGraphSetupDialog::OnGraphLegendText)
    EVT_TEXT(WidthId, VGraphSetupDialog::OnWidthText)
    EVT_COMBOBOX(TypeId, VGraphSetupDialog::OnTypeSelected)
    EVT_CHECKBOX(ClipId, VGraphSetupDialog::OnClipCheck)
    EVT_CHECKBOX(ShowLegendId, VGraphSetupDialog::OnShowLegendCheck)
    EVT_CHECKBOX(ShowLabelsId, VGraphSetupDialog::OnShowLabelsCheck)
    EVT_CHECKBOX(TrackMouseId, VGraphSetupDialog::OnTrackMouseCheck)
    EVT_RADIOBUTTON(DataSourceRadioId, VGraphSetupDialog::OnDataSourceRadio)
    EVT_COMBOBOX(DataSourceListId, VGraphSetupDialog::OnDataSourceSelected)
    EVT_RADIOBUTTON(EditRadioId, VGraphSetupDialog::OnEditRadio)
    EVT_TEXT(ExpressionId, VGraphSetupDialog::OnExpressionText)
    EVT_COLOURPICKER_CHANGED(LineColourId, VGraphSetupDialog::OnGraphColourChanged)
    EVT_COMMAND_SCROLL(LineAlphaId, VGraphSetupDialog::OnGraphColourChanged)
    EVT_BUTTON(LineShiftId, VGraphSetupDialog::OnGraphColourShift)
    EVT_BUTTON(LineDefaultId, VGraphSetupDialog::OnGraphColourDefault)
    EVT_COLOURPICKER_CHANGED(FillColourId, VGraphSetupDialog::OnFillColourChanged)
    EVT_COMMAND_SCROLL(FillAlphaId, VGraphSetupDialog::OnFillColourChanged)
    EVT_BUTTON(FillShiftId, VGraphSetupDialog::OnFillColourShift)
    EVT_BUTTON(FillDefaultId, VGraphSetupDialog::OnFillColourDefault)
    EVT_TREE_SEL_CHANGED(wxID_ANY, VGraphSetupDialog::OnTreeSelChanged)
    EVT_AUINOTEBOOK_PAGE_CHANGED(wxID_ANY, VGraphSetupDialog::OnPageChanged)
    EVT_SHOW(VGraphSetupDialog::OnShow)
    EVT_BUTTON(wxID_OK, VGraphSetupDialog::OnOK)
wxEND_EVENT_TABLE()

VGraphSetupDialog::VGraphSetupDialog(wxWindow* parent, const wxString& graphicsFolder, const wxString& file,
                                     const wxString& filter)
    : wxDialog(parent, wxID_ANY, wxString(L"Свойства графика"), wxDefaultPosition, GetDefaultDialogSize(2),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      working(&description), graphicsFolder(graphicsFolder), descriptionFile(file.ToStdWstring())
{
    // An empty file name means a new description. descriptionFile then stays empty until OnOK
    // builds a name from the variant's name, and OnOK tells a new description from an opened one
    // by that.
    if (descriptionFile.IsEmpty())
    {
        description.name = L"График";
        description.group.clear();
        description.filter = filter.ToStdWstring();
    }
    else
    {
        try
        {
            ReadGraphDescription(description, descriptionFile.GetFullName());
        }
        catch (...)
        {
            // The dialog still opens with whatever was read before the error, and this flag makes
            // OnOK refuse to save it.
            readFailed = true;
            ShowCurrentError(nullptr);
        }
    }

    auto* splitter = new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_3D);
    // The tree gets working, which is set up with the address of description, so the tree and the
    // pages deal with the same object.
    tree = new VGraphicsTree(splitter, working, wxID_ANY);
    notebook = new wxAuiNotebook(splitter, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                 wxAUI_NB_TOP | wxAUI_NB_TAB_MOVE | wxAUI_NB_TAB_SPLIT | wxAUI_NB_SCROLL_BUTTONS |
                                     wxAUI_NB_WINDOWLIST_BUTTON);
    // The six panels are created once as children of the notebook and reused as long as the dialog
    // lives. They are not pages yet: RebuildPages adds the two that fit the selected item.
    descriptionMain = new wxPanel(notebook);
    areaMain = new wxPanel(notebook);
    graphMain = new wxPanel(notebook);
    descriptionAdditional = new wxPanel(notebook);
    areaAdditional = new wxPanel(notebook);
    graphAdditional = new wxPanel(notebook);
    splitter->SplitVertically(tree, notebook, 250);

    okButton = NewLabelledButton(this, wxID_OK, wxString(L"ОК"));
    cancelButton = NewLabelledButton(this, wxID_CANCEL, wxString(L"Отмена"));
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(okButton, 0, wxALL, 5);
    buttons->Add(cancelButton, 0, wxALL, 5);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(splitter, 1, wxEXPAND | wxALL, 5);
    sizer->Add(buttons, 0, wxALIGN_RIGHT);
    SetSizer(sizer);

    tree->Fill();

    CreateDescriptionPage();
    CreateAreaPage();
    CreateGraphPage();
    CreateAdditionalPages();
    // A child of the notebook that is not one of its pages would still be drawn inside it, so all
    // six stay hidden until RebuildPages shows two of them.
    for (wxPanel* panel : {descriptionMain, areaMain, graphMain, descriptionAdditional, areaAdditional, graphAdditional})
    {
        panel->Hide();
        panel->Centre();
    }
    Centre();
}

VGraphSetupDialog::~VGraphSetupDialog() = default;

void VGraphSetupDialog::CreateDescriptionPage()
{
    // Controls are created in the order of the rows below, and since the Tab key follows the order
    // of creation, a new control belongs at the same place in both.
    wxPanel* page = descriptionMain;
    nameText = new wxTextCtrl(page, NameId);
    groupText = new wxTextCtrl(page, GroupId);
    leftMargin = Spin(page, LeftMarginId);
    topMargin = Spin(page, TopMarginId);
    rightMargin = Spin(page, RightMarginId);
    bottomMargin = Spin(page, BottomMarginId);
    aprinfoSource = Combo(page, AprinfoSourceId, {DatabaseSource, FileSource}, 0);
    scaleXText = new wxTextCtrl(page, ScaleXId);
    trackBounds = Combo(page, TrackBoundsId, {MeasuredBounds, SelectedBounds}, wxCB_READONLY);
    dateChoice = Combo(page, DateId, {CurrentDate, RideDate}, wxCB_READONLY);

    auto* grid = new wxFlexGridSizer(2, 5, 5);
    grid->AddGrowableCol(1);
    // Each pair becomes one line of the two-column grid, caption on the left and control on the
    // right. The second column takes up the spare width.
    const std::pair<const wchar_t*, wxWindow*> rows[] = {
        {L"Имя варианта", nameText},
        {L"Группа", groupText},
        {L"Отступ слева (мм)", leftMargin},
        {L"Отступ сверху (мм)", topMargin},
        {L"Отступ справа (мм)", rightMargin},
        {L"Отступ снизу (мм)", bottomMargin},
        {L"Источник априорных данных", aprinfoSource},
        {L"Масштаб по X (м/см)", scaleXText},
        {L"Границы пути", trackBounds},
        {L"Дата", dateChoice},
    };
    for (const auto& [caption, control] : rows)
    {
        grid->Add(Caption(page, caption), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        grid->Add(control, 1, wxEXPAND | wxALL, 5);
    }
    page->SetSizer(grid);
}

void VGraphSetupDialog::CreateAreaPage()
{
    wxPanel* page = areaMain;
    areaNameText = new wxTextCtrl(page, AreaNameId);
    relSize = Spin(page, RelSizeId);
    relPos = Spin(page, RelPosId);
    relSize->SetRange(0, 100);
    relPos->SetRange(0, 100);
    yLegendText = new wxTextCtrl(page, YLegendId);
    // wxRB_GROUP opens a radio group, and scaleRadio, created later without that style, joins it.
    // Another radio button created between the two would fall into the same group, and giving
    // scaleRadio the style would let both be on at once.
    limitsRadio = new wxRadioButton(page, LimitsRadioId, wxString(L"Предельные значения параметра"), wxDefaultPosition,
                                    wxDefaultSize, wxRB_GROUP);
    minLabel = Caption(page, L"Минимум");
    minText = new wxTextCtrl(page, MinId);
    minAuto = new wxCheckBox(page, MinAutoId, wxString(L"Автоматически"));
    maxLabel = Caption(page, L"Максимум");
    maxText = new wxTextCtrl(page, MaxId);
    maxAuto = new wxCheckBox(page, MaxAutoId, wxString(L"Автоматически"));
    scaleRadio = new wxRadioButton(page, ScaleRadioId, wxString(L"Масштаб"));
    availScalesLabel = Caption(page, L"Доступные масштабы:");
    availScalesText = new wxTextCtrl(page, AvailScalesId);
    scaleYLabel = Caption(page, L"Масштаб: ");
    scaleYText = new wxTextCtrl(page, ScaleYId);
    relativeCheck = new wxCheckBox(page, RelativeId, wxString(L"Смещать при выходе за границы"));

    auto* grid = new wxGridBagSizer(10, 10);
    // Puts the caption in column 0 and stretches the control over columns 1 and 2. The minimum and
    // maximum lines are added by hand because they need column 2 for their "automatic" box.
    auto row = [&](int r, wxWindow* caption, wxWindow* control)
    {
        grid->Add(caption, wxGBPosition(r, 0), wxDefaultSpan, wxALIGN_CENTER_VERTICAL);
        grid->Add(control, wxGBPosition(r, 1), wxGBSpan(1, 2), wxEXPAND);
    };
    row(0, Caption(page, L"Имя области"), areaNameText);
    row(1, Caption(page, L"Относительный размер, %"), relSize);
    row(2, Caption(page, L"Относительное положение, %"), relPos);
    row(3, Caption(page, L"Легенда по оси Y"), yLegendText);
    grid->Add(Caption(page, L"Режим масштабирования:"), wxGBPosition(4, 0), wxGBSpan(1, 3));
    grid->Add(limitsRadio, wxGBPosition(5, 0), wxGBSpan(1, 3));
    grid->Add(minLabel, wxGBPosition(6, 0), wxDefaultSpan, wxALIGN_CENTER_VERTICAL);
    grid->Add(minText, wxGBPosition(6, 1), wxDefaultSpan, wxEXPAND);
    grid->Add(minAuto, wxGBPosition(6, 2), wxDefaultSpan, wxALIGN_CENTER_VERTICAL);
    grid->Add(maxLabel, wxGBPosition(7, 0), wxDefaultSpan, wxALIGN_CENTER_VERTICAL);
    grid->Add(maxText, wxGBPosition(7, 1), wxDefaultSpan, wxEXPAND);
    grid->Add(maxAuto, wxGBPosition(7, 2), wxDefaultSpan, wxALIGN_CENTER_VERTICAL);
    grid->Add(scaleRadio, wxGBPosition(8, 0), wxGBSpan(1, 3));
    row(9, availScalesLabel, availScalesText);
    row(10, scaleYLabel, scaleYText);
    grid->Add(relativeCheck, wxGBPosition(11, 0), wxGBSpan(1, 3));
    grid->AddGrowableCol(1);
    page->SetSizer(grid);
}

void VGraphSetupDialog::CreateGraphPage()
{
    wxPanel* page = graphMain;
    graphNameText = new wxTextCtrl(page, GraphNameId);
    graphLegendText = new wxTextCtrl(page, GraphLegendId);
    dataSourceRadio = new wxRadioButton(page, DataSourceRadioId, wxString(L"Источник данных"), wxDefaultPosition,
                                        wxDefaultSize, wxRB_GROUP);
    // The captions come from the common list of data sources. ShowGraph and
    // ShowExpressionOfCaption look captions and expressions up in that same list, so a choice made
    // here can be turned into an expression and back.
    wxArrayString captions;
    for (const VGraphDataSourceList::Row& source : GetGraphDataSourceList().GetRows())
        captions.Add(source.caption);
    dataSourceList = new wxComboBox(page, DataSourceListId, wxEmptyString, wxDefaultPosition, wxDefaultSize, captions,
                                    wxCB_READONLY);
    // A graph with an expression of its own leaves this list's selection as it was. Starting on
    // the first entry gives OnDataSourceRadio a caption to look up even when no listed graph has
    // been shown yet.
    dataSourceList->SetSelection(0);
    editRadio = new wxRadioButton(page, EditRadioId, wxString(L"Редактировать"));
    expressionText = new wxTextCtrl(page, ExpressionId, wxEmptyString, wxDefaultPosition, wxSize(350, 80),
                                    wxTE_MULTILINE);
    widthText = new wxTextCtrl(page, WidthId);
    wxArrayString types;
    for (const std::wstring& name : ElementTypeNames().names)
        types.Add(name);
    typeChoice =
        new wxComboBox(page, TypeId, wxEmptyString, wxDefaultPosition, wxDefaultSize, types, wxCB_READONLY);

    auto* grid = new wxGridBagSizer(10, 10);
    // The colour rows need ten narrow columns, one for each picker, so the ordinary lines are
    // fitted to the same grid: the caption covers columns 0 and 1, the control columns 2 to 9.
    auto row = [&](int r, wxWindow* caption, wxWindow* control)
    {
        grid->Add(caption, wxGBPosition(r, 0), wxGBSpan(1, 2), wxALIGN_CENTER_VERTICAL);
        grid->Add(control, wxGBPosition(r, 2), wxGBSpan(1, 8), wxEXPAND);
    };
    row(0, Caption(page, L"Имя графика"), graphNameText);
    row(1, Caption(page, L"Легенда графика"), graphLegendText);
    row(2, dataSourceRadio, dataSourceList);
    row(3, editRadio, expressionText);
    row(4, Caption(page, L"Толщина линии (мм)"), widthText);
    row(5, Caption(page, L"Тип графика"), typeChoice);
    // Lays out a colour block in four rows from r: caption, pickers with the shift button after
    // them, slider, default button. The line colours start at row 6 and end at row 9, so the fill
    // colours start at 10; another row in the block means moving the second one down. Pickers and
    // slider are handed back through the reference parameters.
    auto colours = [&](int r, const wchar_t* caption, Pickers& pickers, int pickerId, wxSlider*& slider,
                       int sliderId, int shiftId, int defaultId)
    {
        grid->Add(Caption(page, caption), wxGBPosition(r, 0), wxGBSpan(1, 2));
        for (int i = 0; i < ColourCount; ++i)
        {
            // All pickers of the row get the same id. The handler does not ask which of them
            // changed, as it stores the whole row anew.
            pickers[i] = new wxColourPickerCtrl(page, pickerId, *wxWHITE);
            grid->Add(pickers[i], wxGBPosition(r + 1, i));
        }
        grid->Add(new wxButton(page, shiftId, wxString(L">"), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT),
                  wxGBPosition(r + 1, ColourCount));
        grid->Add(Caption(page, L"Прозрачность"), wxGBPosition(r + 2, 0), wxGBSpan(1, 2), wxALIGN_CENTER_VERTICAL);
        // The slider position is the alpha byte, 0 to 255, and one slider serves all ten colours
        // of its row.
        slider = new wxSlider(page, sliderId, 255, 0, 255);
        grid->Add(slider, wxGBPosition(r + 2, 2), wxGBSpan(1, 8), wxEXPAND);
        grid->Add(new wxButton(page, defaultId, wxString(L"Цвет по умолчанию")), wxGBPosition(r + 3, 0),
                  wxGBSpan(1, 2));
    };
    colours(6, L"Цвета графика", linePickers, LineColourId, lineAlpha, LineAlphaId, LineShiftId, LineDefaultId);
    colours(10, L"Цвета заливки", fillPickers, FillColourId, fillAlpha, FillAlphaId, FillShiftId, FillDefaultId);
    page->SetSizer(grid);
}

void VGraphSetupDialog::CreateAdditionalPages()
{
    // Makes a page with one column of check boxes. Each entry carries the address of the member
    // pointer that receives the new box, along with its id and caption, so a further flag needs
    // one line here, an entry in the event table and a handler.
    auto column = [](wxPanel* page, std::initializer_list<std::pair<wxCheckBox**, std::pair<int, const wchar_t*>>> boxes)
    {
        auto* grid = new wxFlexGridSizer(1, 5, 5);
        for (const auto& [box, idAndText] : boxes)
        {
            *box = new wxCheckBox(page, idAndText.first, wxString(idAndText.second));
            grid->Add(*box, 0, wxALL, 5);
        }
        page->SetSizer(grid);
    };
    column(areaAdditional, {{&showFrame, {ShowFrameId, L"Показывать рамку"}},
                            {&showName, {ShowNameId, L"Показывать имя области"}},
                            {&showXLines, {ShowXLinesId, L"Показывать сетку по оси X"}},
                            {&showXCoord, {ShowXCoordId, L"Показывать оцифровку по оси X"}},
                            {&showYLines, {ShowYLinesId, L"Показывать сетку по оси Y"}},
                            {&showYCoord, {ShowYCoordId, L"Показывать оцифровку по оси Y"}},
                            {&showXScale, {ShowXScaleId, L"Показывать масштаб по оси X"}},
                            {&showYScale, {ShowYScaleId, L"Показывать масштаб по оси Y"}},
                            {&showYLegend, {ShowYLegendId, L"Показывать легенду по оси Y"}},
                            {&showLocator, {ShowLocatorId, L"Показывать положение мыши"}}});
    column(graphAdditional, {{&clipCheck, {ClipId, L"Обрезать по границам области"}},
                             {&showLegend, {ShowLegendId, L"Показывать легенду графика"}},
                             {&showLabels, {ShowLabelsId, L"Показывать метки"}},
                             {&trackMouse, {TrackMouseId, L"Показывать значение в точке пересечения с визиром"}}});
}

void VGraphSetupDialog::RebuildPages(wxPanel* main, wxPanel* additional)
{
    // Removing and adding pages makes the notebook change its selection and report it. While this
    // flag is set OnPageChanged ignores such reports; otherwise rememberedPage would be
    // overwritten by each rebuild and the user would lose the tab he was on.
    rebuildingPages = true;
    // RemovePage only takes the panel out of the notebook, whereas DeletePage would destroy it
    // together with the controls that the members still point to.
    while (notebook->GetPageCount() > 0)
        notebook->RemovePage(notebook->GetPageCount() - 1);
    for (wxPanel* panel : {descriptionMain, areaMain, graphMain, descriptionAdditional, areaAdditional, graphAdditional})
        panel->Show(panel == main || panel == additional);
    // The main page is added first and the additional one second for every kind of item. A
    // remembered index of 1 thus opens the additional settings again when the user goes from one
    // graph to the next, or from a graph to an area.
    notebook->AddPage(main, wxString(L"Основные настройки"));
    notebook->AddPage(additional, wxString(L"Дополнительные настройки"));
    rebuildingPages = false;
}

void VGraphSetupDialog::ShowDescription(const VGraphDescription& value)
{
    // The pages have to be in place before the closing SetSelection, which needs an existing page
    // index. Setting the text fields runs their handlers, and these write the same texts back into
    // description.
    RebuildPages(descriptionMain, descriptionAdditional);
    nameText->SetValue(value.name);
    groupText->SetValue(value.group);
    // The spin controls hold whole millimetres, so a fraction is cut off towards zero: 7.9 is
    // shown as 7.
    leftMargin->SetValue(static_cast<int>(value.left_margin));
    topMargin->SetValue(static_cast<int>(value.top_margin));
    rightMargin->SetValue(static_cast<int>(value.right_margin));
    bottomMargin->SetValue(static_cast<int>(value.bottom_margin));
    // Only the value 1 selects the second choice; any other number is shown as the first. The same
    // holds for the track bounds and the date below.
    SelectText(aprinfoSource, value.aprinfo_source == 1 ? FileSource : DatabaseSource);
    scaleXText->SetValue(value.scale_x);
    SelectText(trackBounds, value.abscoord_margins == 1 ? SelectedBounds : MeasuredBounds);
    SelectText(dateChoice, value.actual_date == 1 ? RideDate : CurrentDate);
    notebook->SetSelection(rememberedPage);
}

// A field whose value is "auto" is disabled and emptied (disabled first, so that its handler keeps "auto").
void VGraphSetupDialog::SetEnabledIfValue(wxTextCtrl* field, const std::wstring& value)
{
    // OnMinText and OnMaxText store nothing while their field is disabled. Were the field emptied
    // first, the empty text would replace "auto" in the area.
    const bool automatic = value == AutoValue;
    field->Enable(!automatic);
    field->SetValue(automatic ? std::wstring() : value);
}

void VGraphSetupDialog::SetAreaScaleMode(bool limits)
{
    for (wxWindow* window : {static_cast<wxWindow*>(minLabel), static_cast<wxWindow*>(maxLabel),
                             static_cast<wxWindow*>(minAuto), static_cast<wxWindow*>(maxAuto)})
        window->Enable(limits);
    // A limit field is open only in limits mode and only while its "automatic" box is clear. The
    // boxes are read here, so ShowArea has to set them before it calls this method.
    minText->Enable(limits && !minAuto->IsChecked());
    maxText->Enable(limits && !maxAuto->IsChecked());
    for (wxWindow* window :
         {static_cast<wxWindow*>(availScalesLabel), static_cast<wxWindow*>(availScalesText),
          static_cast<wxWindow*>(scaleYLabel), static_cast<wxWindow*>(scaleYText), static_cast<wxWindow*>(relativeCheck)})
        window->Enable(!limits);
}

void VGraphSetupDialog::ShowArea(const VAreaDescription& area)
{
    // area is a copy taken by OnTreeSelChanged, so the handlers that run as the fields fill up
    // change the stored area and not the values still to be shown.
    RebuildPages(areaMain, areaAdditional);
    const VAxesDescription& axes = area.axes;
    areaNameText->SetValue(area.name);
    relSize->SetValue(area.rel_size);
    relPos->SetValue(area.rel_pos);
    yLegendText->SetValue(axes.legend_y);
    relativeCheck->SetValue(axes.relative);
    minAuto->SetValue(axes.min_y == AutoValue);
    SetEnabledIfValue(minText, axes.min_y);
    maxAuto->SetValue(axes.max_y == AutoValue);
    SetEnabledIfValue(maxText, axes.max_y);
    // Any text other than LimitsMethod is shown as scale mode. Setting the radio buttons from code
    // sends no event, so scale_method itself changes only when the user clicks one of them.
    const bool limits = axes.scale_method == LimitsMethod;
    limitsRadio->SetValue(limits);
    scaleRadio->SetValue(!limits);
    // Comes after the minimum and maximum have been filled, because SetEnabledIfValue enables a
    // field that holds a number even when the area is in scale mode; this call then disables it
    // again.
    SetAreaScaleMode(limits);
    availScalesText->SetValue(axes.avail_scale_y);
    scaleYText->SetValue(axes.scale_y);
    showFrame->SetValue(area.show_frame);
    showName->SetValue(area.show_name);
    showXLines->SetValue(axes.show_x_lines);
    showXCoord->SetValue(axes.show_x_coord);
    showYLines->SetValue(axes.show_y_lines);
    showYCoord->SetValue(axes.show_y_coord);
    showXScale->SetValue(axes.show_x_scale);
    showYScale->SetValue(axes.show_y_scale);
    showYLegend->SetValue(axes.show_y_legend);
    showLocator->SetValue(axes.show_locator);
    notebook->SetSelection(rememberedPage);
}

void VGraphSetupDialog::ShowGraph(const VStaticGraphDescription& graph)
{
    RebuildPages(graphMain, graphAdditional);
    // The box is ticked for 15 alone. Any other value shows as clear and stays in the graph until
    // the user clicks the box.
    clipCheck->SetValue(graph.clip == 15);
    showLegend->SetValue(graph.show_legend);
    showLabels->SetValue(graph.show_labels);
    trackMouse->SetValue(graph.track_mouse);
    graphNameText->SetValue(graph.name);
    graphLegendText->SetValue(graph.legend);
    char width[64];
    std::snprintf(width, sizeof width, "%0.2f", graph.width);
    widthText->SetValue(wxString::FromAscii(width));
    SelectText(typeChoice, ElementTypeNames().GetName(graph.type));

    // An expression found in the list of data sources is shown by its caption, with the expression
    // field disabled. An empty caption means that the user wrote the expression himself, so the
    // field is open and the list is disabled.
    const std::wstring& caption = GetGraphDataSourceList().FindCaption(graph.data_type);
    const bool listed = !caption.empty();
    dataSourceRadio->SetValue(listed);
    editRadio->SetValue(!listed);
    dataSourceList->Enable(listed);
    if (listed)
        SelectText(dataSourceList, caption);
    expressionText->SetValue(graph.data_type);
    expressionText->Enable(!listed);

    // SetColourPickerFromList cuts the first entry off the text it is given, so the loop works on
    // a copy and each picker finds its own colour at the front. With two colours stored, the first
    // two pickers take them and the other eight turn white.
    std::wstring lines = graph.color;
    for (wxColourPickerCtrl* picker : linePickers)
        SetColourPickerFromList(picker, lineAlpha, lines);
    std::wstring fills = graph.fill_color;
    for (wxColourPickerCtrl* picker : fillPickers)
        SetColourPickerFromList(picker, fillAlpha, fills);
    notebook->SetSelection(rememberedPage);
}

void VGraphSetupDialog::SetColourPickerFromList(wxColourPickerCtrl* picker, wxSlider* slider, std::wstring& list)
{
    // A list with fewer colours than pickers ends up here: the picker turns white and the slider
    // stays where the last colour read put it.
    if (list.empty())
    {
        picker->SetColour(*wxWHITE);
        return;
    }
    const std::size_t end = list.find(L';');
    const VColour colour = ParseColourHex(list.substr(0, end));
    picker->SetColour(wxColour(ColourRed(colour), ColourGreen(colour), ColourBlue(colour), ColourAlpha(colour)));
    // Every colour read moves the slider, so the last one in the list decides the alpha shown for
    // the whole row.
    slider->SetValue(static_cast<int>(ColourAlpha(colour)));
    // Drops the entry just used along with its semicolon. Without a semicolon it was the last
    // entry, and the emptied text tells the next call that nothing is left.
    list = end == std::wstring::npos ? std::wstring() : list.substr(end + 1);
}

// Writes all the pickers as red, green, blue and alpha in hexadecimal, joined by semicolons with
// none at the end. The colour 51, 51, 255 with the slider at 255 gives "0x3333ffff;". The alpha
// comes from the slider, not from the picker's own colour, and each entry needs at most 12
// characters with its terminator, so the buffer of 16 holds it.
std::wstring VGraphSetupDialog::ColourList(const Pickers& pickers, const wxSlider* slider)
{
    std::string text;
    for (int i = 0; i < ColourCount; ++i)
    {
        const wxColour colour = pickers[i]->GetColour();
        char entry[16];
        std::snprintf(entry, sizeof entry, i + 1 < ColourCount ? "0x%02x%02x%02x%02x;" : "0x%02x%02x%02x%02x",
                      colour.Red(), colour.Green(), colour.Blue(), static_cast<unsigned>(slider->GetValue()));
        text += entry;
    }
    return std::wstring(text.begin(), text.end());
}

// Handlers ask for the area anew each time and do nothing on null, which covers the time before
// any area is chosen. The result points into description.areas, so it must not be kept across a
// change of that list.
VAreaDescription* VGraphSetupDialog::CurrentArea()
{
    if (currentArea < 0 || currentArea >= static_cast<int>(description.areas.size()))
        return nullptr;
    return &description.areas[currentArea];
}

// currentGraph counts within the current area only, so both indexes have to belong together.
// OnTreeSelChanged sets the area first and then the graph.
VStaticGraphDescription* VGraphSetupDialog::CurrentGraph()
{
    VAreaDescription* area = CurrentArea();
    if (area == nullptr || currentGraph < 0 || currentGraph >= static_cast<int>(area->axes.graphs.size()))
        return nullptr;
    return &area->axes.graphs[currentGraph];
}

// Renames whatever item is selected in the tree. This fits the name handlers because the page on
// view belongs to the selected item; with no selection nothing is renamed.
void VGraphSetupDialog::SetSelectedItemText(const wxString& text)
{
    const wxTreeItemId item = tree->GetSelection();
    if (item.IsOk())
        tree->SetItemText(item, text);
}

void VGraphSetupDialog::OnNameText(wxCommandEvent& event)
{
    // The text goes into the description at every keystroke, and the tree item follows it at once.
    // The other text handlers store their values in the same way.
    description.name = Text(event);
    SetSelectedItemText(event.GetString());
    event.Skip();
}

void VGraphSetupDialog::OnGroupText(wxCommandEvent& event)
{
    description.group = Text(event);
    // The item is labelled with the name and not the group, so the label is taken from the name
    // field and not from this event.
    SetSelectedItemText(nameText->GetValue());
    event.Skip();
}

void VGraphSetupDialog::OnLeftMarginText(wxCommandEvent& event)
{
    // The number is read from the control and not from the event's text, which may be empty or
    // half typed at this moment. The other spin control handlers do the same.
    description.left_margin = leftMargin->GetValue();
    event.Skip();
}

void VGraphSetupDialog::OnTopMarginText(wxCommandEvent& event)
{
    description.top_margin = topMargin->GetValue();
    event.Skip();
}

void VGraphSetupDialog::OnRightMarginText(wxCommandEvent& event)
{
    description.right_margin = rightMargin->GetValue();
    event.Skip();
}

void VGraphSetupDialog::OnBottomMarginText(wxCommandEvent& event)
{
    description.bottom_margin = bottomMargin->GetValue();
    event.Skip();
}

void VGraphSetupDialog::OnAprinfoSourceSelected(wxCommandEvent& event)
{
    // Mirrors ShowDescription: the first choice is stored as 0 and any other text as 1. The track
    // bounds and the date follow the same rule.
    description.aprinfo_source = Text(event) == DatabaseSource ? 0 : 1;
    event.Skip();
}

void VGraphSetupDialog::OnScaleXText(wxCommandEvent& event)
{
    description.scale_x = Text(event);
    event.Skip();
}

void VGraphSetupDialog::OnTrackBoundsSelected(wxCommandEvent& event)
{
    description.abscoord_margins = Text(event) == MeasuredBounds ? 0 : 1;
    event.Skip();
}

void VGraphSetupDialog::OnDateSelected(wxCommandEvent& event)
{
    description.actual_date = Text(event) == CurrentDate ? 0 : 1;
    event.Skip();
}

void VGraphSetupDialog::OnAreaNameText(wxCommandEvent& event)
{
    if (VAreaDescription* area = CurrentArea())
    {
        // The name is held twice, in the area and in its axes, and both copies have to change
        // together.
        area->name = Text(event);
        area->axes.name = Text(event);
        SetSelectedItemText(event.GetString());
    }
    event.Skip();
}

void VGraphSetupDialog::OnRelSizeText(wxCommandEvent& event)
{
    if (VAreaDescription* area = CurrentArea())
        area->rel_size = relSize->GetValue();
    event.Skip();
}

void VGraphSetupDialog::OnRelPosText(wxCommandEvent& event)
{
    if (VAreaDescription* area = CurrentArea())
        area->rel_pos = relPos->GetValue();
    event.Skip();
}

void VGraphSetupDialog::OnYLegendText(wxCommandEvent& event)
{
    if (VAreaDescription* area = CurrentArea())
        area->axes.legend_y = Text(event);
    event.Skip();
}

void VGraphSetupDialog::OnAvailScalesText(wxCommandEvent& event)
{
    if (VAreaDescription* area = CurrentArea())
        area->axes.avail_scale_y = Text(event);
    event.Skip();
}

void VGraphSetupDialog::OnScaleYText(wxCommandEvent& event)
{
    if (VAreaDescription* area = CurrentArea())
        area->axes.scale_y = Text(event);
    event.Skip();
}

// Defines the handler of one check box of the area page: the new state goes into the named member
// of the current area, or nowhere if there is none. member may be a path such as axes.relative,
// since it is pasted after the arrow.
#define AREA_FLAG_HANDLER(handler, member)                                                                             \
    void VGraphSetupDialog::handler(wxCommandEvent& event)                                                             \
    {                                                                                                                  \
        if (VAreaDescription* area = CurrentArea())                                                                    \
            area->member = event.IsChecked();                                                                          \
        event.Skip();                                                                                                  \
    }

AREA_FLAG_HANDLER(OnRelativeCheck, axes.relative)
AREA_FLAG_HANDLER(OnShowFrameCheck, show_frame)
AREA_FLAG_HANDLER(OnShowNameCheck, show_name)
AREA_FLAG_HANDLER(OnShowXLinesCheck, axes.show_x_lines)
AREA_FLAG_HANDLER(OnShowXCoordCheck, axes.show_x_coord)
AREA_FLAG_HANDLER(OnShowYLinesCheck, axes.show_y_lines)
AREA_FLAG_HANDLER(OnShowYCoordCheck, axes.show_y_coord)
AREA_FLAG_HANDLER(OnShowXScaleCheck, axes.show_x_scale)
AREA_FLAG_HANDLER(OnShowYScaleCheck, axes.show_y_scale)
AREA_FLAG_HANDLER(OnShowYLegendCheck, axes.show_y_legend)
AREA_FLAG_HANDLER(OnShowLocatorCheck, axes.show_locator)

void VGraphSetupDialog::OnLimitsRadio(wxCommandEvent& event)
{
    if (VAreaDescription* area = CurrentArea())
    {
        // Only the mode changes. The limits and the scales entered for either mode stay in the
        // area, so switching there and back loses nothing.
        area->axes.scale_method = LimitsMethod;
        SetAreaScaleMode(true);
    }
    event.Skip();
}

void VGraphSetupDialog::OnScaleRadio(wxCommandEvent& event)
{
    if (VAreaDescription* area = CurrentArea())
    {
        area->axes.scale_method = ScaleMethod;
        SetAreaScaleMode(false);
    }
    event.Skip();
}

void VGraphSetupDialog::OnMinAutoCheck(wxCommandEvent& event)
{
    if (VAreaDescription* area = CurrentArea())
    {
        minText->Enable(!event.IsChecked());
        // Ticking the box disables the field but leaves its text, so clearing the box brings the
        // number back: with -5 in the field, min_y becomes "auto" and then "-5" again. If the area
        // was already automatic when shown, the field is empty and so is min_y until something is
        // typed.
        area->axes.min_y = event.IsChecked() ? std::wstring(AutoValue) : minText->GetValue().ToStdWstring();
    }
    event.Skip();
}

void VGraphSetupDialog::OnMaxAutoCheck(wxCommandEvent& event)
{
    if (VAreaDescription* area = CurrentArea())
    {
        maxText->Enable(!event.IsChecked());
        area->axes.max_y = event.IsChecked() ? std::wstring(AutoValue) : maxText->GetValue().ToStdWstring();
    }
    event.Skip();
}

void VGraphSetupDialog::OnMinText(wxCommandEvent& event)
{
    VAreaDescription* area = CurrentArea();
    // A disabled field is being emptied by SetEnabledIfValue, not typed into, and its text must
    // not replace the stored "auto".
    if (area != nullptr && minText->IsEnabled())
        area->axes.min_y = Text(event);
    event.Skip();
}

void VGraphSetupDialog::OnMaxText(wxCommandEvent& event)
{
    VAreaDescription* area = CurrentArea();
    if (area != nullptr && maxText->IsEnabled())
        area->axes.max_y = Text(event);
    event.Skip();
}

void VGraphSetupDialog::OnGraphNameText(wxCommandEvent& event)
{
    if (VStaticGraphDescription* graph = CurrentGraph())
    {
        graph->name = Text(event);
        SetSelectedItemText(event.GetString());
    }
    event.Skip();
}

void VGraphSetupDialog::OnGraphLegendText(wxCommandEvent& event)
{
    if (VStaticGraphDescription* graph = CurrentGraph())
        graph->legend = Text(event);
    event.Skip();
}

void VGraphSetupDialog::OnWidthText(wxCommandEvent& event)
{
    VStaticGraphDescription* graph = CurrentGraph();
    double width = 0;
    // Text that is not a whole number in this format leaves the last good width in place. Clearing
    // "0.50" to type a new value keeps 0.5 until the new text can be parsed.
    if (graph != nullptr && ParseNumber(event.GetString().ToStdString(wxConvUTF8), width))
        graph->width = width;
    event.Skip();
}

void VGraphSetupDialog::OnTypeSelected(wxCommandEvent& event)
{
    // The list shows readable names while the graph stores a keyword. GetKeyword undoes the
    // GetName lookup with which ShowGraph selected the entry.
    if (VStaticGraphDescription* graph = CurrentGraph())
        graph->type = ElementTypeNames().GetKeyword(Text(event));
}

// The counterpart of the area macro for the flags of the current graph. The clip box has its own
// handler because it stores a number and not a bool.
#define GRAPH_FLAG_HANDLER(handler, member)                                                                            \
    void VGraphSetupDialog::handler(wxCommandEvent& event)                                                             \
    {                                                                                                                  \
        if (VStaticGraphDescription* graph = CurrentGraph())                                                           \
            graph->member = event.IsChecked();                                                                         \
        event.Skip();                                                                                                  \
    }

GRAPH_FLAG_HANDLER(OnShowLegendCheck, show_legend)
GRAPH_FLAG_HANDLER(OnShowLabelsCheck, show_labels)
GRAPH_FLAG_HANDLER(OnTrackMouseCheck, track_mouse)

void VGraphSetupDialog::OnClipCheck(wxCommandEvent& event)
{
    if (VStaticGraphDescription* graph = CurrentGraph())
        graph->clip = event.IsChecked() ? 15 : 12;
    event.Skip();
}

// Putting the expression into its field stores it as data_type through the field's handler.
void VGraphSetupDialog::ShowExpressionOfCaption()
{
    // Needs a current graph, which both callers check beforehand. The field is disabled afterwards
    // because it only displays the expression of the chosen caption.
    expressionText->SetValue(
        GetGraphDataSourceList().FindExpression(dataSourceList->GetStringSelection().ToStdWstring()));
    expressionText->Disable();
}

void VGraphSetupDialog::OnDataSourceRadio(wxCommandEvent&)
{
    if (CurrentGraph() == nullptr)
        return;
    // Going back to the list replaces an expression typed by hand with the one belonging to the
    // selected caption.
    ShowExpressionOfCaption();
    dataSourceList->Enable();
}

void VGraphSetupDialog::OnDataSourceSelected(wxCommandEvent&)
{
    if (CurrentGraph() != nullptr)
        ShowExpressionOfCaption();
}

void VGraphSetupDialog::OnEditRadio(wxCommandEvent&)
{
    VStaticGraphDescription* graph = CurrentGraph();
    if (graph == nullptr)
        return;
    dataSourceList->Disable();
    expressionText->Enable();
    // The expression of the listed source stays in the field as a starting point for editing. If
    // the user leaves it unchanged, the graph still matches a caption, and ShowGraph will present
    // it as a listed source next time.
    graph->data_type = expressionText->GetValue().ToStdWstring();
}

void VGraphSetupDialog::OnExpressionText(wxCommandEvent& event)
{
    if (VStaticGraphDescription* graph = CurrentGraph())
        graph->data_type = Text(event);
}

void VGraphSetupDialog::StoreLineColours()
{
    // Stores the whole row as one text, whichever picker or slider changed. Setting a picker from
    // code sends no event, so the shift and default handlers have to call this themselves; the
    // fill colours work alike.
    if (VStaticGraphDescription* graph = CurrentGraph())
        graph->SetColors(ColourList(linePickers, lineAlpha));
}

void VGraphSetupDialog::StoreFillColours()
{
    if (VStaticGraphDescription* graph = CurrentGraph())
        graph->SetFillColors(ColourList(fillPickers, fillAlpha));
}

namespace
{
// Each picker takes the colour of its left neighbour, the first the colour of the last.
void Rotate(VGraphSetupDialog::Pickers& pickers)
{
    // The last colour is saved first, and the loop runs from the end so that each picker reads a
    // neighbour not yet overwritten. Red, green, blue would become blue, red, green. Running
    // forwards would spread the first colour over the whole row.
    const wxColour last = pickers.back()->GetColour();
    for (std::size_t i = pickers.size() - 1; i > 0; --i)
        pickers[i]->SetColour(pickers[i - 1]->GetColour());
    pickers.front()->SetColour(last);
}
} // namespace

void VGraphSetupDialog::OnGraphColourChanged(wxColourPickerEvent& event)
{
    StoreLineColours();
    event.Skip();
}

void VGraphSetupDialog::OnGraphColourChanged(wxScrollEvent& event)
{
    StoreLineColours();
    event.Skip();
}

void VGraphSetupDialog::OnGraphColourShift(wxCommandEvent& event)
{
    Rotate(linePickers);
    StoreLineColours();
    event.Skip();
}

void VGraphSetupDialog::OnGraphColourDefault(wxCommandEvent& event)
{
    // Only the colours go back to their defaults. The alpha stays as the slider has it, because
    // ColourList takes it from there.
    for (int i = 0; i < ColourCount; ++i)
        linePickers[i]->SetColour(
            wxColour(DefaultLineColours[i][0], DefaultLineColours[i][1], DefaultLineColours[i][2]));
    StoreLineColours();
    event.Skip();
}

void VGraphSetupDialog::OnFillColourChanged(wxColourPickerEvent& event)
{
    StoreFillColours();
    event.Skip();
}

void VGraphSetupDialog::OnFillColourChanged(wxScrollEvent& event)
{
    StoreFillColours();
    event.Skip();
}

void VGraphSetupDialog::OnFillColourShift(wxCommandEvent& event)
{
    Rotate(fillPickers);
    StoreFillColours();
    event.Skip();
}

void VGraphSetupDialog::OnFillColourDefault(wxCommandEvent& event)
{
    // The default for fills is white in every picker, again with the alpha left to the slider.
    for (wxColourPickerCtrl* picker : fillPickers)
        picker->SetColour(*wxWHITE);
    StoreFillColours();
    event.Skip();
}

void VGraphSetupDialog::OnTreeSelChanged(wxTreeEvent&)
{
    // Holds back repainting while pages are swapped and filled, which would otherwise flicker. It
    // has to be matched by the Thaw at the end, so no branch in between may return early.
    Freeze();
    const wxTreeItemId item = tree->GetSelection();
    if (item.IsOk())
    {
        // The depth tells what was selected: 0 is the description itself, 1 an area, 2 an item
        // inside an area.
        const int depth = tree->GetDepth(item);
        if (depth == 0)
            ShowDescription(description);
        else if (depth == 1)
        {
            currentArea = tree->GetIndex(item);
            // The index is set before the page is filled, so that the handlers triggered by
            // filling write into this area and not into the one shown before. The copy keeps the
            // values steady while they do so.
            if (const VAreaDescription* area = CurrentArea())
                ShowArea(VAreaDescription(*area));
        }
        else if (depth == 2)
        {
            // An item's index counts only among its siblings, so a graph is found by its parent's
            // index together with its own.
            currentArea = tree->GetIndex(tree->GetItemParent(item));
            if (tree->IsStaticGraphSelected())
            {
                currentGraph = tree->GetIndex(item);
                if (const VStaticGraphDescription* graph = CurrentGraph())
                    ShowGraph(VStaticGraphDescription(*graph));
            }
        }
    }
    // Selecting a notebook page can take the keyboard focus. Handing it back lets the user go on
    // through the tree with the arrow keys.
    tree->SetFocus();
    Thaw();
}

void VGraphSetupDialog::OnPageChanged(wxAuiNotebookEvent&)
{
    // Remembers the tab the user picked. The SetSelection that ends each Show method may arrive
    // here as well, but it only stores the same index again.
    if (!rebuildingPages)
        rememberedPage = notebook->GetSelection();
}

void VGraphSetupDialog::OnShow(wxShowEvent& event)
{
    // Fills the description page when the dialog appears, without waiting for a selection in the
    // tree. The event is also sent on hiding, when there is nothing to do. The copy serves the
    // same purpose as in OnTreeSelChanged.
    if (event.IsShown())
        ShowDescription(VGraphDescription(description));
    event.Skip();
}

void VGraphSetupDialog::OnOK(wxCommandEvent&)
{
    // What was read of a broken file is only part of it: it is not written over the whole.
    if (readFailed)
    {
        wxMessageBox(wxString(L"Описание графика прочитано не полностью, файл не будет перезаписан:\n") +
                         wxString(descriptionFile.GetFullName()),
                     wxString(L"Ошибка"), wxOK | wxCENTRE, this);
        return;
    }
    // Size and position are percentages of the same height or width, so their sum may reach 100
    // but not pass it: size 60 at position 40 is accepted, at position 41 it is refused. A
    // description without areas skips the check, as back() needs at least one element.
    if (!description.areas.empty())
    {
        const VAreaDescription& last = description.areas.back();
        if (last.rel_size + last.rel_pos > 100)
        {
            wxMessageBox(wxString(L"Некорректно задан относительный размер или положение области:\n"
                                  L"Область не должна выходить за границы"),
                         wxString(L"Ошибка"), wxOK | wxCENTRE);
            return;
        }
    }
    // Kept in a variable because the name is filled in below, after which IsEmpty could no longer
    // tell a new description from an opened one. An opened description goes back to its own file
    // even if the variant's name was edited.
    const bool newDescription = descriptionFile.IsEmpty();
    if (newDescription)
    {
        descriptionFile.SetFolder(graphicsFolder.ToStdWstring());
        descriptionFile.SetName(description.name + L".xml");
        if (descriptionFile.Exists())
        {
            wxMessageDialog question(this, wxString(L"График с заданным именем уже существует. Заменить?"),
                                     wxString(L"Сохранение графика"), wxYES_NO);
            if (question.ShowModal() != wxID_YES)
            {
                // The name is cleared so that the next OK again counts as saving a new
                // description: it builds the file name from the current variant name and asks
                // again before replacing a file.
                descriptionFile.SetName(std::wstring());
                return;
            }
        }
    }
    // A description that could not be written is the user's to see; the dialog stays open with his edits.
    try
    {
        WriteGraphDescription(description, descriptionFile.GetFullName());
    }
    catch (const VException& error)
    {
        error.ShowMessage(this);
        // As after a refused replacement, the name is cleared for the next attempt. The name of an
        // opened file is kept, since it did not come from the variant's name.
        if (newDescription)
            descriptionFile.SetName(std::wstring());
        return;
    }
    // Reached only once the file has been written, so a caller that gets wxID_OK knows the
    // description was saved.
    SetReturnCode(wxID_OK);
    EndDialog(wxID_OK);
}
