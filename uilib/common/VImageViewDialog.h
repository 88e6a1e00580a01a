#pragma once

// The modal viewer of the pictures of an image source: the current frame under its date and caption, "Предыдущий
// кадр" and "Следующий кадр" (when asked for), "Экспорт" of the shown picture as PNG, "Ok" (when asked for: commits
// the source's shift) and "Закрыть". Without a source the panel is black and only "Закрыть" is enabled.

#include <memory>
#include <string>

#include <wx/dialog.h>

#include "uilib/common/CaptionedPicture.h"

class VImagePanel2;
class VImageSource;

class VImageViewDialog : public wxDialog
{
public:
    VImageViewDialog(wxWindow* parent, std::shared_ptr<VImageSource> source, bool withFrameButtons, bool withOkButton,
                     const std::wstring& title, VPngPathChooser choosePath = ChoosePngPath);

    const std::shared_ptr<VImageSource>& GetSource() const { return source; }
    VImagePanel2* GetPanel() const { return panel; }

private:
    // Shows the source's current frame under its two caption lines; a source without a picture keeps the last one.
    void LoadFrame();
    void OnPrevious(wxCommandEvent& event);
    void OnNext(wxCommandEvent& event);
    void OnExport(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);

    std::shared_ptr<VImageSource> source;
    VImagePanel2* panel = nullptr;
    VPngPathChooser choosePath;
};
