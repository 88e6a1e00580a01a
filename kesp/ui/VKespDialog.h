#pragma once

// The common base of the small dialogs of the on-board program.

#include <wx/dialog.h>

class VKespDialog : public wxDialog
{
public:
    using wxDialog::wxDialog;
    ~VKespDialog() override = default;
};
