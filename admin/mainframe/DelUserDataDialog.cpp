#include "admin/mainframe/DelUserDataDialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>

#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/LabelledButton.h"

namespace
{
// The data set of the file opened in the mode and closed when it goes.
struct VOpenRide
{
    VOpenRide(const VFileName& file, VFileOpenMode mode) { data.Open(file.GetFullName(), mode); }
    ~VOpenRide()
    {
        if (data.IsOpen())
            data.CloseFile();
    }
    VDataSet data;
};
} // namespace

const std::vector<DelUserDataDialog::VKind>& DelUserDataDialog::Kinds()
{
    static const std::vector<VKind> kinds = {
        {"Ручная отбраковка параметров", {PRM_HAND_CORRUPT_BLOCK, PRM_HAND_CORRUPT_EXT_BLOCK}},
        {"Разметка кривых", {PRM_CURVE_MARKS}},
        {"Разметка модельных кривых", {PRM_MODEL_CURVES}},
        {"Разметка прямых", {PRM_LINE_MARKS}},
        {"Разметка профиля", {PRM_PROF_MARKS}},
        {"Боковые пути", {PRM_SIDEWAYS}},
        {"Изображения подвагонной камеры (стандарт)", {PRM_PICTURES}},
        {"Изображения подвагонной камеры (Радиоавионика)", {PRM_RA_PICTURES}},
        {"Путеизмерительная лента", {PRM_TRACKMEASURE}},
        {"Комплексная оценка стыка", {PRM_COMPLEX_JOINTS, PRM_JOINT_DEFECTS}},
    };
    return kinds;
}

DelUserDataDialog::DelUserDataDialog(wxWindow* parent, const VFileName& file)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("Данные пользователя")), file(file)
{
    std::vector<bool> present(Kinds().size(), false);
    try
    {
        VOpenRide ride(file, VFileOpenMode::Read);
        for (std::size_t i = 0; i < Kinds().size(); ++i)
            for (const std::int32_t code : Kinds()[i].codes)
                present[i] = present[i] || ride.data.HasBlock(code);
    }
    catch (const VException&)
    {
        // A file that does not open holds no user data: the dialog offers nothing and only cancels.
    }
    auto* column = new wxBoxSizer(wxVERTICAL);
    bool anyEnabled = false;
    for (std::size_t i = 0; i < Kinds().size(); ++i)
    {
        auto* box = new wxCheckBox(this, wxID_ANY, wxString::FromUTF8(Kinds()[i].text));
        box->Enable(present[i]);
        anyEnabled = anyEnabled || present[i];
        boxes.push_back(box);
        column->Add(box, 0, wxALL, wxSizerFlags::GetDefaultBorder());
    }
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    okButton = NewLabelledButton(this, wxID_OK, wxString::FromUTF8("OK"));
    buttons->Add(okButton, 0, wxALL, wxSizerFlags::GetDefaultBorder());
    buttons->Add(NewLabelledButton(this, wxID_CANCEL, wxString::FromUTF8("Отмена")), 0, wxALL,
                 wxSizerFlags::GetDefaultBorder());
    column->Add(buttons, 0, wxALIGN_RIGHT);
    okButton->Enable(anyEnabled);
    SetSizerAndFit(column);
}

int DelUserDataDialog::ShowModal()
{
    Centre();
    const int result = wxDialog::ShowModal();
    if (result != wxID_OK)
        return result;
    // The file layer's errors are shown by ShowingErrors; the list takes the file as it is now, whatever went.
    std::wstring failure;
    if (!ShowingErrors(this, [&] { failure = RemoveChecked(); }))
        return result;
    if (!failure.empty())
        ShowErrorMessage(failure, this);
    else
        wxMessageBox(wxString::FromUTF8("Операция завершена"), wxMessageBoxCaptionStr, wxOK, this);
    return result;
}

std::wstring DelUserDataDialog::RemoveChecked() const
{
    VOpenRide ride(file, VFileOpenMode::ReadWrite);
    // A ride without its a-priori block is open all the same: its user data can go.
    if (!ride.data.IsOpen())
        return ride.data.GetLastError();
    for (std::size_t i = 0; i < Kinds().size(); ++i)
        if (boxes[i]->IsChecked())
            for (const std::int32_t code : Kinds()[i].codes)
                if (ride.data.HasBlock(code) && !ride.data.RemoveParameterBlock(code))
                    return L"Не удалось удалить блок данных: " + GetParameterDisplayName(code);
    return L"";
}
