#pragma once

// The modal dialog "Свойства графика" that edits one graph description: on the left the tree of the description,
// its areas and their graphs (which also adds and removes areas and graphs), on the right two pages of the fields
// of the item selected there. Every change of a field goes into a working copy at once; OK checks the areas,
// writes the working copy to its file and closes the dialog, "Отмена" leaves the file as it was.

#include "baselib/folders/VFileName.h"
#include "grlib/drawing/VGraphDescription.h"

#include <wx/aui/auibook.h>
#include <wx/checkbox.h>
#include <wx/clrpicker.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include <array>

class VGraphicsTree;

class VGraphSetupDialog : public wxDialog
{
public:
    // The window ids of the fields.
    enum Id
    {
        NameId = 2001,
        GroupId = 2002,
        LeftMarginId = 2003,
        TopMarginId = 2004,
        RightMarginId = 2005,
        BottomMarginId = 2006,
        AprinfoSourceId = 2007,
        TrackBoundsId = 2008,
        DateId = 2009,
        ScaleXId = 2010,
        AreaNameId = 2011,
        RelSizeId = 2012,
        RelPosId = 2013,
        YLegendId = 2014,
        RelativeId = 2015,
        LimitsRadioId = 2016,
        ScaleRadioId = 2017,
        MinAutoId = 2018,
        MaxAutoId = 2019,
        MinId = 2020,
        MaxId = 2021,
        AvailScalesId = 2022,
        ScaleYId = 2023,
        GraphNameId = 2024,
        GraphLegendId = 2025,
        DataSourceRadioId = 2026,
        DataSourceListId = 2027,
        EditRadioId = 2034,
        ExpressionId = 2035,
        LineColourId = 2036,
        LineAlphaId = 2037,
        FillColourId = 2038,
        FillAlphaId = 2039,
        WidthId = 2040,
        TypeId = 2041,
        ShowFrameId = 2047,
        ShowXLinesId = 2048,
        ShowXCoordId = 2049,
        ShowYLinesId = 2050,
        ShowYCoordId = 2051,
        ShowXScaleId = 2052,
        ShowYScaleId = 2053,
        ShowYLegendId = 2054,
        ShowLocatorId = 2055,
        ShowNameId = 2056,
        ClipId = 2057,
        ShowLegendId = 2058,
        ShowLabelsId = 2059,
        TrackMouseId = 2060,
        LineShiftId = 2061,
        LineDefaultId = 2062,
        FillShiftId = 2063,
        FillDefaultId = 2064,
    };

    static constexpr int ColourCount = 10;
    using Pickers = std::array<wxColourPickerCtrl*, ColourCount>;

    // Reads the description file, or makes a new description named "График" of the filter word when the file
    // text is empty; a file that cannot be read is reported, the dialog shows what was read and OK then says that
    // it keeps the file instead of writing it. A new description is saved in the graphics folder.
    VGraphSetupDialog(wxWindow* parent, const wxString& graphicsFolder, const wxString& file, const wxString& filter);
    ~VGraphSetupDialog() override;

    // Rebuild the pages for one kind of item and fill them from the record.
    void ShowDescription(const VGraphDescription& value);
    void ShowArea(const VAreaDescription& area);
    void ShowGraph(const VStaticGraphDescription& graph);

    // What "Имя варианта" and "Группа" hold: after OK the saved name and group.
    wxString GetNameText() const { return nameText->GetValue(); }
    wxString GetGroupText() const { return groupText->GetValue(); }
    const VGraphDescription& GetDescription() const { return description; }

    // Shows the first entry of the list in the picker (white for an empty list) and the entry's alpha on the
    // slider, and removes the entry from the list.
    static void SetColourPickerFromList(wxColourPickerCtrl* picker, wxSlider* slider, std::wstring& list);

private:
    void CreateDescriptionPage();
    void CreateAreaPage();
    void CreateGraphPage();
    void CreateAdditionalPages();
    void RebuildPages(wxPanel* main, wxPanel* additional);
    void SetAreaScaleMode(bool limits);
    void SetEnabledIfValue(wxTextCtrl* field, const std::wstring& value);

    VAreaDescription* CurrentArea();
    VStaticGraphDescription* CurrentGraph();
    void SetSelectedItemText(const wxString& text);
    // The ten entries "0xRRGGBBAA" of the pickers with the slider's alpha, joined by ";".
    static std::wstring ColourList(const Pickers& pickers, const wxSlider* slider);
    void StoreLineColours();
    void StoreFillColours();
    void ShowExpressionOfCaption();

    void OnNameText(wxCommandEvent& event);
    void OnGroupText(wxCommandEvent& event);
    void OnLeftMarginText(wxCommandEvent& event);
    void OnTopMarginText(wxCommandEvent& event);
    void OnRightMarginText(wxCommandEvent& event);
    void OnBottomMarginText(wxCommandEvent& event);
    void OnAprinfoSourceSelected(wxCommandEvent& event);
    void OnScaleXText(wxCommandEvent& event);
    void OnTrackBoundsSelected(wxCommandEvent& event);
    void OnDateSelected(wxCommandEvent& event);

    void OnAreaNameText(wxCommandEvent& event);
    void OnRelSizeText(wxCommandEvent& event);
    void OnRelPosText(wxCommandEvent& event);
    void OnYLegendText(wxCommandEvent& event);
    void OnAvailScalesText(wxCommandEvent& event);
    void OnScaleYText(wxCommandEvent& event);
    void OnRelativeCheck(wxCommandEvent& event);
    void OnShowFrameCheck(wxCommandEvent& event);
    void OnShowNameCheck(wxCommandEvent& event);
    void OnShowXLinesCheck(wxCommandEvent& event);
    void OnShowXCoordCheck(wxCommandEvent& event);
    void OnShowYLinesCheck(wxCommandEvent& event);
    void OnShowYCoordCheck(wxCommandEvent& event);
    void OnShowXScaleCheck(wxCommandEvent& event);
    void OnShowYScaleCheck(wxCommandEvent& event);
    void OnShowYLegendCheck(wxCommandEvent& event);
    void OnShowLocatorCheck(wxCommandEvent& event);
    void OnLimitsRadio(wxCommandEvent& event);
    void OnScaleRadio(wxCommandEvent& event);
    void OnMinAutoCheck(wxCommandEvent& event);
    void OnMaxAutoCheck(wxCommandEvent& event);
    void OnMinText(wxCommandEvent& event);
    void OnMaxText(wxCommandEvent& event);

    void OnGraphNameText(wxCommandEvent& event);
    void OnGraphLegendText(wxCommandEvent& event);
    void OnWidthText(wxCommandEvent& event);
    void OnTypeSelected(wxCommandEvent& event);
    void OnClipCheck(wxCommandEvent& event);
    void OnShowLegendCheck(wxCommandEvent& event);
    void OnShowLabelsCheck(wxCommandEvent& event);
    void OnTrackMouseCheck(wxCommandEvent& event);
    void OnDataSourceRadio(wxCommandEvent& event);
    void OnDataSourceSelected(wxCommandEvent& event);
    void OnEditRadio(wxCommandEvent& event);
    void OnExpressionText(wxCommandEvent& event);
    void OnGraphColourChanged(wxColourPickerEvent& event);
    void OnGraphColourChanged(wxScrollEvent& event);
    void OnGraphColourShift(wxCommandEvent& event);
    void OnGraphColourDefault(wxCommandEvent& event);
    void OnFillColourChanged(wxColourPickerEvent& event);
    void OnFillColourChanged(wxScrollEvent& event);
    void OnFillColourShift(wxCommandEvent& event);
    void OnFillColourDefault(wxCommandEvent& event);

    void OnTreeSelChanged(wxTreeEvent& event);
    void OnPageChanged(wxAuiNotebookEvent& event);
    void OnShow(wxShowEvent& event);
    void OnOK(wxCommandEvent& event);

    VGraphicsTree* tree = nullptr;
    wxButton* okButton = nullptr;
    wxButton* cancelButton = nullptr;
    int currentArea = 0;
    int currentGraph = 0;
    int rememberedPage = 0;
    bool rebuildingPages = false;
    VGraphDescription* working = nullptr;
    VGraphDescription description;
    wxAuiNotebook* notebook = nullptr;

    wxTextCtrl* nameText = nullptr;
    wxTextCtrl* groupText = nullptr;
    wxSpinCtrl* leftMargin = nullptr;
    wxSpinCtrl* topMargin = nullptr;
    wxSpinCtrl* rightMargin = nullptr;
    wxSpinCtrl* bottomMargin = nullptr;
    wxComboBox* aprinfoSource = nullptr;
    wxTextCtrl* scaleXText = nullptr;
    wxComboBox* trackBounds = nullptr;
    wxComboBox* dateChoice = nullptr;

    wxTextCtrl* areaNameText = nullptr;
    wxSpinCtrl* relSize = nullptr;
    wxSpinCtrl* relPos = nullptr;
    wxTextCtrl* yLegendText = nullptr;
    wxRadioButton* limitsRadio = nullptr;
    wxStaticText* minLabel = nullptr;
    wxTextCtrl* minText = nullptr;
    wxCheckBox* minAuto = nullptr;
    wxStaticText* maxLabel = nullptr;
    wxTextCtrl* maxText = nullptr;
    wxCheckBox* maxAuto = nullptr;
    wxRadioButton* scaleRadio = nullptr;
    wxStaticText* availScalesLabel = nullptr;
    wxTextCtrl* availScalesText = nullptr;
    wxStaticText* scaleYLabel = nullptr;
    wxTextCtrl* scaleYText = nullptr;
    wxCheckBox* relativeCheck = nullptr;
    wxCheckBox* showFrame = nullptr;
    wxCheckBox* showName = nullptr;
    wxCheckBox* showXLines = nullptr;
    wxCheckBox* showXCoord = nullptr;
    wxCheckBox* showYLines = nullptr;
    wxCheckBox* showYCoord = nullptr;
    wxCheckBox* showXScale = nullptr;
    wxCheckBox* showYScale = nullptr;
    wxCheckBox* showYLegend = nullptr;
    wxCheckBox* showLocator = nullptr;

    wxTextCtrl* graphNameText = nullptr;
    wxTextCtrl* graphLegendText = nullptr;
    wxRadioButton* dataSourceRadio = nullptr;
    wxComboBox* dataSourceList = nullptr;
    wxRadioButton* editRadio = nullptr;
    wxTextCtrl* expressionText = nullptr;
    wxTextCtrl* widthText = nullptr;
    wxComboBox* typeChoice = nullptr;
    Pickers linePickers{};
    wxSlider* lineAlpha = nullptr;
    Pickers fillPickers{};
    wxSlider* fillAlpha = nullptr;
    wxCheckBox* clipCheck = nullptr;
    wxCheckBox* showLegend = nullptr;
    wxCheckBox* showLabels = nullptr;
    wxCheckBox* trackMouse = nullptr;

    wxPanel* descriptionMain = nullptr;
    wxPanel* areaMain = nullptr;
    wxPanel* graphMain = nullptr;
    wxPanel* descriptionAdditional = nullptr;
    wxPanel* areaAdditional = nullptr;
    wxPanel* graphAdditional = nullptr;

    wxString graphicsFolder;
    VFileName descriptionFile;
    // The file could not be read whole: OK does not write over it.
    bool readFailed = false;

    wxDECLARE_EVENT_TABLE();
};
