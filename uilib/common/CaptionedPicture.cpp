#include "uilib/common/CaptionedPicture.h"

#include <wx/dcmemory.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/imagjpeg.h>
#include <wx/imagpng.h>
#include <wx/mstream.h>

#include "baselib/platform/FileReplacement.h"
#include "baselib/platform/WidePaths.h"
#include "calclib/joints/VImageSource.h"
#include "uilib/common/ErrorBoxes.h"

namespace
{
constexpr int LINE_HEIGHT = 25;
constexpr int TOP = 5;
constexpr int LEFT = 30;
} // namespace

namespace
{
// Constructed at the first registration, so destroyed before the toolkit's own tables.
struct VPictureHandlers
{
    VPictureHandlers() = default;
    VPictureHandlers(const VPictureHandlers&) = delete;
    VPictureHandlers& operator=(const VPictureHandlers&) = delete;
    ~VPictureHandlers() { wxImage::CleanUpHandlers(); }
};
} // namespace

void RegisterPictureHandlers()
{
    static const VPictureHandlers release;
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr)
        wxImage::AddHandler(new wxPNGHandler);
    if (wxImage::FindHandler(wxBITMAP_TYPE_JPEG) == nullptr)
        wxImage::AddHandler(new wxJPEGHandler);
}

wxImage DecodePicture(const std::vector<std::uint8_t>& bytes)
{
    if (bytes.empty())
        return wxImage();
    wxMemoryInputStream stream(bytes.data(), bytes.size());
    wxImage picture;
    picture.LoadFile(stream, wxBITMAP_TYPE_ANY);
    return picture;
}

wxImage ComposeCaptionedPicture(const wxImage& frame, const std::vector<wxString>& lines)
{
    const int top = static_cast<int>(lines.size()) * LINE_HEIGHT + TOP;
    wxBitmap canvas(frame.GetWidth(), frame.GetHeight() + top, 24);
    {
        wxMemoryDC dc(canvas);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        for (std::size_t i = 0; i < lines.size(); ++i)
            dc.DrawText(lines[i], LEFT, static_cast<int>(i) * LINE_HEIGHT + TOP);
        dc.DrawBitmap(wxBitmap(frame), 0, top);
    }
    return canvas.ConvertToImage();
}

wxImage ComposeSourcePicture(const VImageSource& source)
{
    const wxImage frame = DecodePicture(source.GetImageStream());
    if (!frame.IsOk())
        return frame;
    return ComposeCaptionedPicture(frame, {wxString(L"Дата: " + source.GetDateText()), wxString(source.GetCaption())});
}

std::wstring ChoosePngPath(wxWindow* parent, const std::wstring& defaultName)
{
    wxFileDialog dialog(parent, wxString::FromUTF8("Сохранить файл"), wxString(), wxString(defaultName + L".png"),
                        wxString::FromUTF8("Файлы png (*.png)|*.png"), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    return dialog.ShowModal() == wxID_OK ? dialog.GetPath().ToStdWstring() : std::wstring();
}

void ExportPicture(wxWindow* parent, const wxImage& picture, const std::wstring& name, const VPngPathChooser& choose)
{
    const std::wstring path = choose(parent, name);
    std::wstring refusal;
    if (!path.empty() && picture.IsOk() && !SaveImageFile(picture, path, refusal))
        ShowErrorMessage(L"Не удалось сохранить файл: " + refusal, parent);
}

bool SaveImageFile(const wxImage& picture, const std::wstring& path, std::wstring& refusal)
{
    const wxImageHandler* const handler = wxImage::FindHandler(wxFileName(path).GetExt().Lower(), wxBITMAP_TYPE_ANY);
    if (handler == nullptr)
    {
        refusal = L"Неизвестный тип файла: " + path;
        return false;
    }
    const wxBitmapType type = handler->GetType();
    return ReplaceFile(
        platform::ToPath(path),
        [&](const std::filesystem::path& temporary)
        { return picture.SaveFile(wxString(platform::ToWide(temporary)), type); },
        &refusal);
}
