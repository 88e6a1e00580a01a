#pragma once

// The common base of the on-board program's own dialogs.

#include <wx/dialog.h>

class VKespDialog : public wxDialog
{
public:
    using wxDialog::wxDialog;
    ~VKespDialog() override = default;
};
