#pragma once

// The modal viewer of the pictures of an image source: the current frame under its date and caption, "Предыдущий
// кадр" and "Следующий кадр" (when asked for), "Экспорт" of the shown picture as PNG, "Ok" (when asked for: commits
// the source's shift) and "Закрыть". Without a source the panel is black and only "Закрыть" is enabled.
// The exchanges with the source's server (making the source, each step) run off the GUI thread: meanwhile the window
// repaints and can be closed, the other buttons wait, and the picture is shown when it has come.

#include <functional>
#include <memory>
#include <string>

#include <wx/dialog.h>

#include "uilib/common/CaptionedPicture.h"
#include "uilib/common/VBackgroundFetch.h"

class VImagePanel2;
class VImageSource;

// Makes a source that connects to its server and loads its first picture; raises what the exchange raised.
using VImageSourceMaker = std::function<std::shared_ptr<VImageSource>()>;

class VImageViewDialog : public wxDialog
{
public:
    VImageViewDialog(wxWindow* parent, std::shared_ptr<VImageSource> source, bool withFrameButtons, bool withOkButton,
                     const std::wstring& title, VPngPathChooser choosePath = ChoosePngPath);

    // For a viewer built without a source: the source is made on a thread of its own and shown when it has come;
    // a failure is shown in an error box and the viewer stays without a source.
    void FetchSource(VImageSourceMaker make);

    const std::shared_ptr<VImageSource>& GetSource() const { return source; }
    VImagePanel2* GetPanel() const { return panel; }
    // Whether an exchange with the source's server is under way.
    bool IsFetching() const { return fetch.IsBusy(); }

private:
    // Shows the source's current frame under its two caption lines; a source without a picture keeps the last one.
    void LoadFrame();
    // The buttons that use the source are enabled while there is one and no exchange runs.
    void EnableButtons();
    // Steps the source on a thread of its own, then shows its frame.
    void Step(void (VImageSource::*step)());
    void OnPrevious(wxCommandEvent& event);
    void OnNext(wxCommandEvent& event);
    void OnExport(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);

    std::shared_ptr<VImageSource> source;
    VImagePanel2* panel = nullptr;
    VPngPathChooser choosePath;
    // Last, so that it goes first: ends of exchanges that come after the viewer was destroyed are dropped.
    VBackgroundFetch fetch;
};
