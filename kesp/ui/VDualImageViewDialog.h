#pragma once

// The two camera pictures of an overstep or a rail gap side by side (left rail, right rail), each with its text
// lines drawn above it: frame by frame back and forth, each side exportable as a PNG file. A side without an image
// source says "Изображение отсутствует". A step asks the cameras on a thread of its own: the window stays
// responsive, its step buttons are off until the pictures came, and a window closed meanwhile is simply not drawn.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <wx/dialog.h>

#include "uilib/common/VBackgroundFetch.h"

class VImageSource;
class VImagePanel2;
class wxButton;
class wxTextCtrl;

class VDualImageViewDialog : public wxDialog
{
public:
    enum : int
    {
        ID_PREVIOUS = 0,
        ID_NEXT = 1,
        ID_EXPORT_LEFT = 2,
        ID_EXPORT_RIGHT = 3,
    };

    // Either source may be empty. Shows both sides at once; the caller runs the dialog modally.
    VDualImageViewDialog(wxWindow* parent, std::shared_ptr<VImageSource> left, std::shared_ptr<VImageSource> right,
                         std::vector<std::wstring> leftLines, std::vector<std::wstring> rightLines,
                         const std::wstring& title);

    // Both sides from their sources' current pictures.
    void UpdateImages();
    // The side's current picture (lines and image) as the whole file, of the type its extension names (SaveImageFile);
    // false, with the reason in refusal, when there is no picture or it cannot be written.
    bool ExportSide(int side, const std::wstring& path, std::wstring& refusal) const;

    // Whether a step still waits for the cameras.
    bool IsStepping() const { return stepping; }

    wxTextCtrl* GetText(int side) const { return side < 0 ? leftText : rightText; }
    // The side's picture: its text lines over the camera's image.
    VImagePanel2* GetPanel(int side) const { return side < 0 ? leftPanel : rightPanel; }
    const std::vector<std::wstring>& GetLines(int side) const { return side < 0 ? leftLines : rightLines; }

private:
    void UpdateSide(int side);
    void OnStep(wxCommandEvent& event);
    void OnExport(wxCommandEvent& event);

    std::shared_ptr<VImageSource> left;
    std::shared_ptr<VImageSource> right;
    std::vector<std::wstring> leftLines;
    std::vector<std::wstring> rightLines;
    wxTextCtrl* leftText = nullptr;
    wxTextCtrl* rightText = nullptr;
    VImagePanel2* leftPanel = nullptr;
    VImagePanel2* rightPanel = nullptr;
    wxButton* previous = nullptr;
    wxButton* next = nullptr;
    bool built = false;
    bool stepping = false;
    // Last, so that a step that ends after the window draws nothing.
    VBackgroundFetch fetch;
};

// The camera source of the rail side (-1 left, 1 right) at the odometer count; null when it cannot be made, with the
// failure logged at error level: failure + " " + the exception's message, or failure alone for an exception without
// one.
std::shared_ptr<VImageSource> MakeCameraSource(std::int32_t moveDirection, std::int32_t carOrientation,
                                               std::int32_t side, std::uint32_t dpp, const std::wstring& failure,
                                               const std::wstring& failureWithoutMessage);

using VImageSourcePair = std::pair<std::shared_ptr<VImageSource>, std::shared_ptr<VImageSource>>;
