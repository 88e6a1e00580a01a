#include "uilib/joints/VAvikonDialog.h"

#include <filesystem>

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/Strings.h"
#include "baselib/time/VDateTime.h"
#include "baselib/types/VPicture.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetSources.h"
#include "calclib/joints/JPEG12ToPNG.h"
#include "calclib/joints/VPictureList.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/signal/VZazor.h"

namespace
{
constexpr int ID_LOAD_IMAGES = 351;
constexpr std::int32_t LEFT_PICTURE = 1;
constexpr std::int32_t RIGHT_PICTURE = 2;

const std::wstring& Option(const wchar_t* key)
{
    return VCalcOptions::Instance().GetVar(key).GetValue();
}

// The log line of the gap channels in use, or nothing for a gap source outside its choices.
const wchar_t* GapChannelsText(std::int32_t code)
{
    switch (code)
    {
    case PRM_ZAZOR_LEFT:
        return L"Используются стандартные каналы зазоров";
    case PRM_PPR_ZAZOR_LEFT:
        return L"Используются каналы зазоров ППР";
    case PRM_RA_ZAZOR_LEFT:
        return L"Используются каналы зазоров Радиоавионика";
    default:
        return nullptr;
    }
}
} // namespace

VAvikonDialog::VAvikonDialog(wxWindow* parent, const std::shared_ptr<VDataSet>& ride)
    : wxDialog(parent, wxID_ANY,
               wxString(L"AVIKON: " + std::filesystem::path(ride->GetFileName()).filename().wstring() + L" [GUID: " +
                        ride->GetFragmentGuid() + L"]")),
      ride(ride)
{
    server = new wxTextCtrl(this, wxID_ANY,
                            wxString(Option(L"AVIKON_SERVER_ADDRESS") + L":" + Option(L"AVIKON_SERVER_PORT")),
                            wxDefaultPosition, wxSize(1130, -1));
    server->Disable();
    messages = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxSize(1230, 640), wxLC_REPORT | wxLC_SINGLE_SEL);
    messages->AppendColumn(wxString::FromUTF8("Время"), wxLIST_FORMAT_LEFT, 200);
    messages->AppendColumn(wxString::FromUTF8("Статус"), wxLIST_FORMAT_LEFT, 100);
    messages->AppendColumn(wxString::FromUTF8("Сообщение"), wxLIST_FORMAT_LEFT, 900);
    loadButton = new wxButton(this, ID_LOAD_IMAGES, wxString::FromUTF8("Загрузить изображения"));
    saveButton = new wxButton(this, wxID_OK, wxString::FromUTF8("Сохранить"));
    status = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(500, -1));
    status->Disable();
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(loadButton);
    row->Add(saveButton);
    row->Add(status);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(server);
    sizer->Add(messages);
    sizer->Add(row);
    SetSizerAndFit(sizer);
    SetMinSize(GetSize());
    Centre(wxBOTH);
    saveButton->SetFocus();
    loadButton->Bind(wxEVT_BUTTON, &VAvikonDialog::OnLoadImages, this);
}

void VAvikonDialog::AddMessage(const std::wstring& text, bool error)
{
    const long row =
        messages->InsertItem(messages->GetItemCount(), wxString(VDateTime::Now().FormatIso(VTimeKind::Milliseconds)));
    messages->SetItem(row, 1, error ? wxString::FromUTF8("Ошибка") : wxString());
    messages->SetItem(row, 2, wxString(text));
    messages->EnsureVisible(row);
    // The list repaints while the run goes on; only this dialog takes input meanwhile.
    wxSafeYield(this, true);
}

void VAvikonDialog::ShowStatus(const std::wstring& text)
{
    status->SetValue(wxString(text));
    wxSafeYield(this, true);
}

void VAvikonDialog::OnLoadImages(wxCommandEvent&)
{
    loadButton->Disable();
    LoadImages();
    loadButton->Enable();
}

bool VAvikonDialog::Collect(std::vector<VPicture>& pictures, std::uint64_t& loaded)
{
    if (!ride->Load(PRM_RA_SYSCOORD) || ride->GetUlongParameter(PRM_RA_SYSCOORD).GetCount() == 0)
    {
        AddMessage(L"В файле отсутствует системная координата", true);
        return false;
    }
    if (!ride->Load(PRM_DPP) || ride->GetUlongParameter(PRM_DPP).GetCount() == 0)
    {
        AddMessage(L"В файле отсутствует ДПП", true);
        return false;
    }
    const std::int32_t leftCode = GetZazorSourceCode(-1);
    const std::int32_t rightCode = GetZazorSourceCode(1);
    const wchar_t* channels = GapChannelsText(leftCode);
    if (channels == nullptr)
    {
        AddMessage(L"Некорректная настройка Источник зазоров", true);
        return false;
    }
    VLogStream(LogLevelInfo) << channels;
    if (!ride->Load(leftCode))
    {
        AddMessage(L"В файле отсутствует параметр: Зазор левый", true);
        return false;
    }
    if (!ride->Load(rightCode))
    {
        AddMessage(L"В файле отсутствует параметр: Зазор правый", true);
        return false;
    }
    std::int32_t orientation = ride->GetCarOrientation();
    if (orientation == 0)
    {
        VLogStream(LogLevelError)
            << L"Не удалось определить знак скорости, измерения левого и правого каналов могут быть перепутаны местами";
        orientation = 1;
    }
    const std::wstring& address = Option(L"AVIKON_SERVER_ADDRESS");
    const std::wstring& port = Option(L"AVIKON_SERVER_PORT");
    AddMessage(L"Соединение с сервером: " + address + L":" + port, false);
    std::wstring error;
    if (!client.Connect(address, port, error))
    {
        AddMessage(error, true);
        return false;
    }
    saveButton->Disable();
    const std::wstring guid = ride->GetFragmentGuid();
    AddMessage(L"Установка сессии " + guid, false);
    if (!client.SetSession(WStringToUtf8(guid), error))
    {
        AddMessage(error, true);
        return false;
    }
    AddMessage(L"Запрос индексов границы сессии", false);
    std::pair<std::int32_t, std::int32_t> bounds;
    const bool bounded = client.GetSessionBounds(bounds, error);
    AddMessage(error, !bounded);

    struct VEntry
    {
        std::uint64_t frame;
        std::int32_t type;
    };
    std::vector<VEntry> entries;
    for (auto [code, type] : {std::pair{leftCode, LEFT_PICTURE}, std::pair{rightCode, RIGHT_PICTURE}})
    {
        const VZazorList& gaps = ride->GetZazorList(code);
        for (std::uint64_t i = 0; i < gaps.GetCount(); ++i)
            entries.push_back({gaps.GetItem(i).index, type});
    }
    const VUlongParameter& sysCoord = ride->GetUlongParameter(PRM_RA_SYSCOORD);
    const VUlongParameter& dpp = ride->GetUlongParameter(PRM_DPP);
    const auto first = static_cast<std::uint32_t>(bounds.first);
    const auto last = static_cast<std::uint32_t>(bounds.second);
    std::uint64_t skipped = 0;
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        const VEntry& entry = entries[i];
        const std::uint32_t sc = sysCoord.GetItem(entry.frame);
        if (sc < first || sc > last)
            ++skipped;
        else
        {
            std::uint8_t channel = 0;
            std::int32_t frame = 0;
            std::vector<std::uint8_t> jpeg;
            std::uint64_t bytes = 0;
            if (!client.FindFrame(orientation == 1 ? 2 : 3, static_cast<std::int32_t>(sc), channel, frame, error) ||
                !client.GetFrame(true, channel, frame, jpeg, bytes, error))
            {
                AddMessage(error, true);
                return false;
            }
            // A picture that does not convert is not kept: an empty record would stand for the gap's picture.
            VPicture picture;
            if (!jpeg.empty() && JPEG12ToPNG(picture, jpeg, static_cast<std::int32_t>(entry.frame),
                                             dpp.GetItem(entry.frame), VDateTime::Now(), entry.type))
            {
                pictures.push_back(std::move(picture));
                ++loaded;
            }
            VLogStream(LogLevelInfo) << L"Загрузка изображений: SC Req " << sc << L"; Ans " << frame << L"; Image "
                                     << jpeg.size() << L" bytes";
        }
        ShowStatus(L"Загрузка изображений: " + std::to_wstring(i * 100 / entries.size()) + L"%");
    }
    if (skipped > 0)
    {
        const std::wstring text = L"Пропущено " + std::to_wstring(skipped) + L" измерений вне границ сессии";
        VLogStream(LogLevelWarn) << text;
        AddMessage(text, false);
    }
    return true;
}

void VAvikonDialog::LoadImages()
{
    std::vector<VPicture> pictures;
    std::uint64_t loaded = 0;
    if (!Collect(pictures, loaded))
        return;
    if (!pictures.empty())
    {
        VPictureList& list = ride->GetPictureList(PRM_RA_PICTURES);
        list.RemoveType(LEFT_PICTURE);
        list.RemoveType(RIGHT_PICTURE);
        for (const VPicture& picture : pictures)
            list.Add(picture);
        list.loaded = true;
        AddMessage(L"Добавлено " + std::to_wstring(pictures.size()) + L" изображений", false);
        ride->MarkChanged(PRM_RA_PICTURES);
    }
    ShowStatus(L"Операция завершена");
    const std::wstring total = L"Всего выгружено изображений: " + std::to_wstring(loaded);
    VLogStream(LogLevelInfo) << total;
    AddMessage(total, false);
    saveButton->Enable();
}
