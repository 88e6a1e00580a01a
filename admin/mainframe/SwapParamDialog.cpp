#include "admin/mainframe/SwapParamDialog.h"

#include <boost/format.hpp>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>

#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "uilib/common/LabelledButton.h"

namespace
{
// A pair of which the file does not record both parameters does not swap: the data set would take the missing
// one as an empty series, swap it and then fail to save it after writing part of the file.
bool Swap(VDataSet& data, const SwapParamDialog::VPair& pair)
{
    return data.HasBlock(pair.first) && data.HasBlock(pair.second) && data.SwapParameters(pair.first, pair.second);
}

std::wstring PairText(const std::wstring& first, const std::wstring& second)
{
    return (boost::wformat(L"%s - %s") % first % second).str();
}
} // namespace

const std::vector<std::vector<SwapParamDialog::VPair>>& SwapParamDialog::Groups()
{
    static const std::vector<std::vector<VPair>> groups = {
        {{PRM_GPS_LATITUDE, PRM_GPS_LONGITUDE}},
        {{PRM_LATITUDE, PRM_LONGITUDE}},
        {{PRM_PPR_IZN_LEFT, PRM_PPR_IZN_RIGHT},
         {PRM_PPR_IZN_INT_LEFT, PRM_PPR_IZN_INT_RIGHT},
         {PRM_PPR_IZN_EXT_LEFT, PRM_PPR_IZN_EXT_RIGHT},
         {PRM_PPR_IZN_VERT_LEFT, PRM_PPR_IZN_VERT_RIGHT},
         {PRM_PPR_POD_LEFT, PRM_PPR_POD_RIGHT},
         {PRM_PPR_NAK_LEFT, PRM_PPR_NAK_RIGHT}},
    };
    return groups;
}

SwapParamDialog::SwapParamDialog(wxWindow* parent, const VFileName& file)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("Переставить местами параметры")), file(file)
{
    const std::vector<std::wstring> texts = {
        PairText(GetParameterDisplayName(PRM_GPS_LATITUDE), GetParameterDisplayName(PRM_GPS_LONGITUDE)),
        PairText(GetParameterDisplayName(PRM_LATITUDE), GetParameterDisplayName(PRM_LONGITUDE)),
        PairText(L"ППР левая нить", L"ППР правая нить"),
    };
    auto* column = new wxBoxSizer(wxVERTICAL);
    for (const std::wstring& text : texts)
    {
        auto* box = new wxCheckBox(this, wxID_ANY, wxString(text));
        boxes.push_back(box);
        column->Add(box, 0, wxALL, wxSizerFlags::GetDefaultBorder());
    }
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    okButton = NewLabelledButton(this, wxID_OK, wxString::FromUTF8("OK"));
    buttons->Add(okButton, 0, wxALL, wxSizerFlags::GetDefaultBorder());
    buttons->Add(NewLabelledButton(this, wxID_CANCEL, wxString::FromUTF8("Отмена")), 0, wxALL,
                 wxSizerFlags::GetDefaultBorder());
    column->Add(buttons, 0, wxALIGN_RIGHT);
    okButton->Enable(boxes.front()->IsEnabled() || boxes.back()->IsEnabled());
    SetSizerAndFit(column);
}

int SwapParamDialog::ShowModal()
{
    Centre();
    const int result = wxDialog::ShowModal();
    if (result != wxID_OK)
        return result;
    VDataSet data;
    data.Open(file.GetFullName(), VFileOpenMode::ReadWrite);
    bool success = true;
    for (std::size_t group = 0; group < Groups().size(); ++group)
    {
        if (!boxes[group]->IsChecked())
            continue;
        // Every swap of a group is tried, whatever the others gave.
        bool groupSuccess = true;
        for (const VPair& pair : Groups()[group])
            groupSuccess = Swap(data, pair) && groupSuccess;
        success = success && groupSuccess;
    }
    if (success)
    {
        // A save that fails is no completed operation: its reason goes to the main loop's error box.
        if (!data.Save(L""))
            throw VSIMPLE_EXCEPTION(data.GetLastError(), file.GetFullName());
        wxMessageBox(wxString::FromUTF8("Операция завершена"), wxMessageBoxCaptionStr, wxOK, this);
    }
    if (data.IsOpen())
        data.CloseFile();
    return result;
}
