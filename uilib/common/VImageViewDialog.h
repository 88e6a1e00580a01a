#pragma once

// The modal viewer of the pictures of an image source: "Предыдущий кадр" and "Следующий кадр" (with frame
// navigation), "Экспорт", "Ok" (with the confirm button, the OK identifier) and "Закрыть" (Cancel). Without a
// source its buttons but "Закрыть" are disabled. The pictures themselves come with the image sources of the joint and
// camera code; this window only frames them.

#include <memory>
#include <string>

#include <wx/dialog.h>

class VImageSource;
class wxButton;

class VImageViewDialog : public wxDialog
{
public:
    VImageViewDialog(wxWindow* parent, std::shared_ptr<VImageSource> source, bool withFrameButtons, bool withOkButton,
                     const std::wstring& title);

    const std::shared_ptr<VImageSource>& GetSource() const { return source; }

private:
    std::shared_ptr<VImageSource> source;
};
