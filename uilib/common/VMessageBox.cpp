#include "uilib/common/VMessageBox.h"

#include <wx/msgdlg.h>

#include "uilib/common/VThemeColours.h"

int VMessageBox(const wxString& message, const wxString& caption, long style, wxWindow* parent, int x, int y)
{
    // A dialog of its own, so that the themed box can be told from the plain ones in a window list.
    class localMessageDialog : public wxMessageDialog
    {
    public:
        using wxMessageDialog::wxMessageDialog;
        ~localMessageDialog() override = default;
    };

    auto* dialog = new localMessageDialog(parent, message, caption, style, wxPoint(x, y));
    ApplyWindowTheme(dialog);
    const int result = dialog->ShowModal();
    dialog->Destroy();
    return result;
}
