#pragma once

// The confirmation of the repair program's commands: a yes/no question box.

#include "calclib/reports/VXMLCommandRunner.h"

class wxWindow;

class VConfirmDialog : public VConfirm
{
public:
    // The parent may be null; it outlives every question.
    explicit VConfirmDialog(wxWindow* parent) : parent(parent) {}
    // True when the box is answered "Да".
    bool Confirm(const std::wstring& title, const std::wstring& question) override;

private:
    wxWindow* parent;
};
