#pragma once

// The picture that the image windows show and export: the frame under its caption lines, each 25 pixels high on a
// white ground, so that a saved file says where and when the frame was taken.

#include <functional>
#include <string>
#include <vector>

#include <wx/image.h>

class VImageSource;
class wxWindow;

// Registers the PNG and JPEG handlers of the toolkit once, so that pictures of both formats decode from memory. The
// toolkit's handlers are released at the end of the program, also where no application object runs (the tests, the
// writers of a command line) to release them.
void RegisterPictureHandlers();
// The frame decoded from its bytes (PNG or JPEG, told by the data); invalid when they are neither.
wxImage DecodePicture(const std::vector<std::uint8_t>& bytes);
// A canvas as wide as the frame with the lines at x = 30, y = 5 + 25 i, and the frame under them.
wxImage ComposeCaptionedPicture(const wxImage& frame, const std::vector<wxString>& lines);

// The source's current frame under its two lines, "Дата: " and the date, then the caption; invalid when the source
// holds no picture that decodes.
wxImage ComposeSourcePicture(const VImageSource& source);

// Asks where to save ("Сохранить файл", default name "<name>.png"); empty when the user cancelled.
using VPngPathChooser = std::function<std::wstring(wxWindow* parent, const std::wstring& defaultName)>;
std::wstring ChoosePngPath(wxWindow* parent, const std::wstring& defaultName);
// The picture as the whole file at the path, of the type its extension names, written beside it and put in its place
// (ReplaceFile); false, with the file and why in refusal, when it cannot be.
bool SaveImageFile(const wxImage& picture, const std::wstring& path, std::wstring& refusal);
// Writes the picture where the chooser says, the file type following the extension; a failure is shown with its
// reason.
void ExportPicture(wxWindow* parent, const wxImage& picture, const std::wstring& name, const VPngPathChooser& choose);
