/*
 * Builds a panel of labelled controls and reaches them by position. AddValue creates each box as a
 * child panel and enters it both in the list of values and in the grid, so positions follow the
 * order of adding. TextBox and ComboBox turn a position into the wanted control or throw, which
 * spares the reading and writing methods their own checks. The layout takes effect when ApplySizer
 * gives the outer sizer to the panel.
 */
#include "grlib/drawing/VScreenBox.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace
{
constexpr long PanelStyle = wxTAB_TRAVERSAL | wxNO_BORDER;
} // namespace

VScreenBox::Value::Value(wxWindow* parent, wxWindowID id, const std::wstring& label, const wxSize& size, int kind,
                         bool rightAlign)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, PanelStyle)
{
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    // The label has proportion 1 and takes spare width, while the control below is added with 0
    // and keeps its own.
    if (!label.empty())
        sizer->Add(new wxStaticText(this, wxID_ANY, wxString(label)), 1, wxEXPAND | wxRIGHT, 5);
    wxWindow* control = nullptr;
    // The member set here later tells which kind the box is; the local pointer just carries the
    // control to the sizer. An unknown kind leaves all of them null.
    switch (kind)
    {
    case TEXT:
        textBox = new wxTextCtrl(this, id, wxEmptyString, wxDefaultPosition, size,
                                 (rightAlign ? wxTE_RIGHT : 0) | (id == wxID_ANY ? wxTE_READONLY : 0));
        control = textBox;
        break;
    case COMBO:
        comboBox = new wxComboBox(this, id, wxEmptyString, wxDefaultPosition, size, 0, nullptr,
                                  wxCB_READONLY | (rightAlign ? wxALIGN_RIGHT : 0));
        control = comboBox;
        break;
    case CHECK:
        checkBox = new wxCheckBox(this, id, wxEmptyString);
        control = checkBox;
        break;
    default:
        break;
    }
    if (control != nullptr)
        sizer->Add(control, 0, 0, 0);
    SetSizer(sizer);
    // Fits the small panel to its contents, so that the surrounding grid gets a usable minimum
    // size.
    sizer->SetSizeHints(this);
}

// Switches the control rather than this panel, so the label keeps its look.
bool VScreenBox::Value::Enable(bool enable)
{
    if (textBox != nullptr)
        return textBox->Enable(enable);
    if (comboBox != nullptr)
        return comboBox->Enable(enable);
    if (checkBox != nullptr)
        return checkBox->Enable(enable);
    return false;
}

VScreenBox::DataTypeException::DataTypeException(const std::wstring& needed)
    : VSimpleException(L"VScreenBox: ожидается тип данных " + needed, L"Выбранное поле имеет другой тип данных")
{
}

VScreenBox::VScreenBox(wxWindow* parent, const std::wstring& title, int columns)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, PanelStyle)
{
    // The gaps are 1 pixel between rows and 5 between columns.
    grid = new wxFlexGridSizer(columns, 1, 5);
    // With proportion 0 for every column, wxWidgets shares extra width equally among them.
    for (int column = 0; column < columns; ++column)
        grid->AddGrowableCol(column, 0);
    // Either way outer reaches the grid: it is the grid itself or the frame sizer that owns it.
    // Deleting outer therefore frees both.
    if (title.empty())
        outer = grid;
    else
    {
        outer = new wxStaticBoxSizer(wxVERTICAL, this, wxString(title));
        outer->Add(grid, 1, wxEXPAND);
    }
}

VScreenBox::~VScreenBox()
{
    // Until ApplySizer hands the sizer to the panel, the box owns it.
    if (GetSizer() != outer)
        delete outer;
}

bool VScreenBox::AddTextValue(const std::wstring& label, int width, wxWindowID id, bool rightAlign)
{
    return AddValue(label, width, id, Value::TEXT, rightAlign);
}

bool VScreenBox::AddComboValue(const std::wstring& label, int width, wxWindowID id, bool rightAlign)
{
    return AddValue(label, width, id, Value::COMBO, rightAlign);
}

bool VScreenBox::AddValue(const std::wstring& label, int width, wxWindowID id, int kind, bool rightAlign)
{
    // The panel, as parent window, destroys the box; the pointers in values own nothing.
    auto* value = new Value(this, id, label, wxSize(width, -1), kind, rightAlign);
    values.push_back(value);
    return grid->Add(value, 1, wxEXPAND | wxALL, 1) != nullptr;
}

void VScreenBox::ApplySizer()
{
    // From here on the panel owns the sizer and deletes it, which is the case the destructor tests
    // for.
    SetSizer(outer);
    outer->SetSizeHints(this);
}

wxTextCtrl* VScreenBox::TextBox(std::size_t position) const
{
    // at() checks the position first, so a bad position gives std::out_of_range and not
    // DataTypeException.
    wxTextCtrl* box = values.at(position)->GetTextBox();
    if (box == nullptr)
        throw DataTypeException(L"wxTextCtrl");
    return box;
}

wxComboBox* VScreenBox::ComboBox(std::size_t position) const
{
    wxComboBox* box = values.at(position)->GetComboBox();
    if (box == nullptr)
        throw DataTypeException(L"wxComboBox");
    return box;
}

std::wstring VScreenBox::GetValueText(std::size_t position) const
{
    return TextBox(position)->GetValue().ToStdWstring();
}

void VScreenBox::SetValue(std::size_t position, const std::wstring& text)
{
    TextBox(position)->ChangeValue(wxString(text));
}

int VScreenBox::GetSelection(std::size_t position) const
{
    return ComboBox(position)->GetSelection();
}

void VScreenBox::SetChoices(std::size_t position, const std::vector<std::wstring>& texts, int selection)
{
    wxComboBox* box = ComboBox(position);
    for (const std::wstring& text : texts)
        box->Append(wxString(text));
    // The index counts the items that were there before: with two old items, 2 selects the first
    // one appended.
    box->SetSelection(selection);
}

// Tests the pointers instead of using the throwing accessors, so SetAllEditable can pass over
// boxes of mixed kinds.
void VScreenBox::MakeEditable(Value* value, bool editable)
{
    if (value->GetTextBox() != nullptr)
        value->GetTextBox()->SetEditable(editable);
    else if (value->GetComboBox() != nullptr)
        value->GetComboBox()->SetEditable(editable);
}

void VScreenBox::SetEditable(std::size_t position, bool editable)
{
    MakeEditable(values.at(position), editable);
}

void VScreenBox::SetAllEditable(bool editable)
{
    for (Value* value : values)
        MakeEditable(value, editable);
}

bool VScreenBox::EnableValue(std::size_t position, bool enable)
{
    return values.at(position)->Enable(enable);
}

void VScreenBox::EnableAll(bool enable)
{
    for (Value* value : values)
        value->Enable(enable);
}
