/*
 * Fetches a picture from the image server for each gap of the ride and puts the results into the
 * ride's picture list. LoadImages has PrepareRun copy everything the server exchange needs into a
 * VAvikonRun, then hands that run to CollectPictures on a background thread. The worker touches
 * only the run and reports through the VAvikonSteps callbacks, which post their work to the
 * dialog. When it ends, Complete moves the pictures into the ride, provided that no exception was
 * raised and CollectPictures returned true. A run stopped by an error therefore leaves the ride's
 * pictures as they were.
 */
#include "uilib/joints/VAvikonDialog.h"

#include <filesystem>
#include <functional>

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/time/VDateTime.h"
#include "baselib/types/VPicture.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetSources.h"
#include "calclib/joints/JPEG12ToPNG.h"
#include "calclib/joints/VAvikonClient.h"
#include "calclib/joints/VPictureList.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/signal/VZazor.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/LabelledButton.h"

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
    // The cases are the left-side codes, so the caller has to pass the code of side -1. A
    // right-side code would fall to the default and be reported as a wrong setting.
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
// What a run shows while it goes on: its messages, its status line, and that the server answered.
struct VAvikonSteps
{
    // CollectPictures calls these on its own thread, so an implementation may not touch a window
    // directly. LoadImages supplies ones that post to the dialog.
    std::function<void(const std::wstring& text, bool error)> message;
    std::function<void(const std::wstring& text)> status;
    std::function<void()> connected;
};

// On the run's thread: the pictures of the gaps, false after an error (told by a message) that stops the run.
bool CollectPictures(VAvikonRun& run, const VAvikonSteps& steps)
{
    const auto& message = steps.message;
    VAvikonClient client;
    message(L"Соединение с сервером: " + run.address + L":" + run.port, false);
    std::wstring error;
    if (!client.Connect(run.address, run.port, error))
    {
        message(error, true);
        return false;
    }
    // Reached only after Connect succeeded. The dialog answers by switching the save button off,
    // so an attempt that never reaches the server leaves that button as it was.
    steps.connected();
    message(L"Установка сессии " + run.guid, false);
    if (!client.SetSession(WStringToUtf8(run.guid), error))
    {
        message(error, true);
        return false;
    }
    message(L"Запрос индексов границы сессии", false);
    std::pair<std::int32_t, std::int32_t> bounds;
    const bool bounded = client.GetSessionBounds(bounds, error);
    message(error, !bounded);

    // The server gives signed bounds while the ride's coordinates are unsigned, so the bounds are
    // converted once to keep the comparisons below unsigned on both sides.
    const auto first = static_cast<std::uint32_t>(bounds.first);
    const auto last = static_cast<std::uint32_t>(bounds.second);
    std::uint64_t skipped = 0;
    for (std::size_t i = 0; i < run.entries.size(); ++i)
    {
        const VAvikonEntry& entry = run.entries[i];
        const std::uint32_t sc = entry.sysCoord;
        // Both bounds belong to the session: with bounds 100 and 200, coordinates 100 and 200 are
        // requested, while 99 and 201 are only counted as skipped. A skipped gap is no error, and
        // the total is reported once after the loop.
        if (sc < first || sc > last)
            ++skipped;
        else
        {
            std::uint8_t channel = 0;
            std::int32_t frame = 0;
            std::vector<std::uint8_t> jpeg;
            std::uint64_t bytes = 0;
            // The order matters: FindFrame fills channel and frame, which GetFrame then takes, and
            // the short circuit keeps GetFrame from running on unfilled values. A failure of
            // either ends the whole run, and the pictures gathered so far are dropped with it
            // because Complete is not called.
            if (!client.FindFrame(run.orientation == 1 ? 2 : 3, static_cast<std::int32_t>(sc), channel, frame,
                                  error) ||
                !client.GetFrame(true, channel, frame, jpeg, bytes, error))
            {
                message(error, true);
                return false;
            }
            // A picture that does not convert is not kept: an empty record would stand for the gap's picture.
            VPicture picture;
            // An empty answer or a failed conversion only leaves this gap without a picture, and
            // the loop goes on. Neither counts in run.loaded, which grows together with
            // run.pictures.
            if (!jpeg.empty() && JPEG12ToPNG(picture, jpeg, static_cast<std::int32_t>(entry.frame), entry.dpp,
                                             VDateTime::Now(), entry.type))
            {
                run.pictures.push_back(std::move(picture));
                ++run.loaded;
            }
            VLogStream(LogLevelInfo) << L"Загрузка изображений: SC Req " << sc << L"; Ans " << frame << L"; Image "
                                     << jpeg.size() << L" bytes";
        }
        // The share counts entries before this one, skipped ones included: three entries show 0,
        // 33 and 66 percent. It never reaches 100; Complete replaces it with the closing text. The
        // division is safe from zero because the loop body needs at least one entry.
        steps.status(L"Загрузка изображений: " + std::to_wstring(i * 100 / run.entries.size()) + L"%");
    }
    if (skipped > 0)
    {
        const std::wstring text = L"Пропущено " + std::to_wstring(skipped) + L" измерений вне границ сессии";
        VLogStream(LogLevelWarn) << text;
        message(text, false);
    }
    return true;
}

} // namespace

VAvikonDialog::VAvikonDialog(wxWindow* parent, const std::shared_ptr<VDataSet>& ride)
    : wxDialog(parent, wxID_ANY,
               wxString(L"AVIKON: " + platform::ToWide(platform::ToPath(ride->GetFileName()).filename()) + L" [GUID: " +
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
    saveButton = NewLabelledButton(this, wxID_OK, wxString::FromUTF8("Сохранить"));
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
    // The fitted size becomes the lower limit, so it has to be read after SetSizerAndFit.
    SetMinSize(GetSize());
    Centre(wxBOTH);
    saveButton->SetFocus();
    loadButton->Bind(wxEVT_BUTTON, &VAvikonDialog::OnLoadImages, this);
}

void VAvikonDialog::AddMessage(const std::wstring& text, bool error)
{
    // Inserting at the current count appends the row. The index that comes back addresses the
    // other two columns and is scrolled into view, so the newest message stays visible.
    const long row =
        messages->InsertItem(messages->GetItemCount(), wxString(VDateTime::Now().FormatIso(VTimeKind::Milliseconds)));
    messages->SetItem(row, 1, error ? wxString::FromUTF8("Ошибка") : wxString());
    messages->SetItem(row, 2, wxString(text));
    messages->EnsureVisible(row);
}

void VAvikonDialog::ShowStatus(const std::wstring& text)
{
    status->SetValue(wxString(text));
}

void VAvikonDialog::OnLoadImages(wxCommandEvent&)
{
    LoadImages();
}

bool VAvikonDialog::PrepareRun(VAvikonRun& run)
{
    // Every gap entry needs a coordinate and a count read at its frame, so an array that loads but
    // is empty is refused just like one that does not load.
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
    run.orientation = ride->GetCarOrientation();
    // An undetermined orientation does not stop the run: it is logged as a possible swap of left
    // and right, and 1 is assumed.
    if (run.orientation == 0)
    {
        VLogStream(LogLevelError)
            << L"Не удалось определить знак скорости, измерения левого и правого каналов могут быть перепутаны местами";
        run.orientation = 1;
    }
    run.address = Option(L"AVIKON_SERVER_ADDRESS");
    run.port = Option(L"AVIKON_SERVER_PORT");
    run.guid = ride->GetFragmentGuid();
    const VUlongParameter& sysCoord = ride->GetUlongParameter(PRM_RA_SYSCOORD);
    const VUlongParameter& dpp = ride->GetUlongParameter(PRM_DPP);
    for (auto [code, type] : {std::pair{leftCode, LEFT_PICTURE}, std::pair{rightCode, RIGHT_PICTURE}})
    {
        // Left gaps are queued before right ones, each tagged with its picture kind: three left
        // and two right gaps give five entries, the first three of kind 1. The gap's index is the
        // frame at which both arrays are read.
        const VZazorList& gaps = ride->GetZazorList(code);
        for (std::uint64_t i = 0; i < gaps.GetCount(); ++i)
        {
            const std::uint64_t frame = gaps.GetItem(i).index;
            run.entries.push_back({frame, type, sysCoord.GetItem(frame), dpp.GetItem(frame)});
        }
    }
    return true;
}

void VAvikonDialog::LoadImages()
{
    if (fetch.IsBusy())
        return;
    // The run is shared by the worker and the end handler below, so it outlives this method, which
    // returns while the exchange is still going on.
    auto run = std::make_shared<VAvikonRun>();
    if (!PrepareRun(*run))
        return;
    loadButton->Disable();
    // The steps run on the GUI thread, and only while the dialog is there.
    const VBackgroundFetch::Post post = fetch.Poster();
    // Each callback copies its text into the posted call, because the worker's string may be gone
    // by the time the GUI thread gets to it.
    const VAvikonSteps steps{
        [this, post](const std::wstring& text, bool error) { post([this, text, error] { AddMessage(text, error); }); },
        [this, post](const std::wstring& text) { post([this, text] { ShowStatus(text); }); },
        [this, post] { post([this] { saveButton->Disable(); }); }};
    // Stays false when CollectPictures throws or returns false, so the end handler can tell a
    // finished run from a stopped one.
    auto completed = std::make_shared<bool>(false);
    fetch.Run([run, completed, steps] { *completed = CollectPictures(*run, steps); },
              [this, run, completed](std::exception_ptr error)
              {
                  // The button comes back however the run ended, so that a failed run can be
                  // started again.
                  loadButton->Enable();
                  if (ShowRaised(error, this) && *completed)
                      Complete(*run);
              });
}

void VAvikonDialog::Complete(const VAvikonRun& run)
{
    // A run that brought nothing keeps the ride's old pictures. Otherwise both kinds are removed
    // before adding, so even a run with left pictures only clears the old right ones.
    if (!run.pictures.empty())
    {
        VPictureList& list = ride->GetPictureList(PRM_RA_PICTURES);
        list.RemoveType(LEFT_PICTURE);
        list.RemoveType(RIGHT_PICTURE);
        for (const VPicture& picture : run.pictures)
            list.Add(picture);
        list.loaded = true;
        AddMessage(L"Добавлено " + std::to_wstring(run.pictures.size()) + L" изображений", false);
        ride->MarkChanged(PRM_RA_PICTURES);
    }
    ShowStatus(L"Операция завершена");
    const std::wstring total = L"Всего выгружено изображений: " + std::to_wstring(run.loaded);
    VLogStream(LogLevelInfo) << total;
    AddMessage(total, false);
    saveButton->Enable();
}
