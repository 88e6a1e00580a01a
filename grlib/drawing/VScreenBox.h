#pragma once

// A small panel of labelled value boxes laid out in a grid (text boxes and read-only combo boxes), addressed by
// their position in the order they were added, for the short forms of the correction dialogs. Asking a box for
// the operation of another kind of control throws VScreenBox::DataTypeException; a position past the last box
// throws std::out_of_range.

#include <string>
#include <vector>

#include <wx/panel.h>

#include "baselib/strlib/VException.h"

class wxCheckBox;
class wxComboBox;
class wxFlexGridSizer;
class wxSizer;
class wxTextCtrl;

class VScreenBox : public wxPanel
{
public:
    // One labelled box: at most one of its controls is set.
    class Value : public wxPanel
    {
    public:
        enum Kind : int
        {
            TEXT = 0,
            COMBO = 1,
            CHECK = 2,
        };

        // A text box with window id -1 is read-only. Any other kind shows the label only.
        Value(wxWindow* parent, wxWindowID id, const std::wstring& label, const wxSize& size, int kind,
              bool rightAlign);

        // Reaches the text box, else the combo box, else the check box; false when the value has none.
        bool Enable(bool enable = true) override;

        wxTextCtrl* GetTextBox() const { return textBox; }
        wxComboBox* GetComboBox() const { return comboBox; }
        wxCheckBox* GetCheckBox() const { return checkBox; }

    private:
        wxTextCtrl* textBox = nullptr;
        wxComboBox* comboBox = nullptr;
        wxCheckBox* checkBox = nullptr;
    };

    class DataTypeException : public VSimpleException
    {
    public:
        // The name of the control kind the operation needed: "wxTextCtrl" or "wxComboBox".
        explicit DataTypeException(const std::wstring& needed);
    };

    // An empty title puts the grid in no frame; any other is the title of a framed box around it.
    VScreenBox(wxWindow* parent, const std::wstring& title, int columns);
    ~VScreenBox() override;

    // Both add a box of the width (default height) and tell whether the grid took it.
    bool AddTextValue(const std::wstring& label, int width, wxWindowID id, bool rightAlign);
    bool AddComboValue(const std::wstring& label, int width, wxWindowID id, bool rightAlign);
    // Sets the sizer on the panel with its size hints; once, after the boxes are added.
    void ApplySizer();

    std::wstring GetValueText(std::size_t position) const;
    // Sends no change event.
    void SetValue(std::size_t position, const std::wstring& text);
    // -1 when nothing is selected.
    int GetSelection(std::size_t position) const;
    // Appends the texts to the items already there and selects the index (-1 for none).
    void SetChoices(std::size_t position, const std::vector<std::wstring>& texts, int selection);
    // Text and combo boxes only; a check box stays as it is.
    void SetEditable(std::size_t position, bool editable);
    void SetAllEditable(bool editable);
    bool EnableValue(std::size_t position, bool enable);
    void EnableAll(bool enable);

    std::size_t GetValueCount() const { return values.size(); }
    Value* GetValueBox(std::size_t position) const { return values.at(position); }

private:
    bool AddValue(const std::wstring& label, int width, wxWindowID id, int kind, bool rightAlign);
    wxTextCtrl* TextBox(std::size_t position) const;
    wxComboBox* ComboBox(std::size_t position) const;
    static void MakeEditable(Value* value, bool editable);

    std::vector<Value*> values;
    wxFlexGridSizer* grid = nullptr;
    wxSizer* outer = nullptr;
};
