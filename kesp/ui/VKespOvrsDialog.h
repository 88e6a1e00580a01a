#pragma once

// The large overstep window: the main-geometry oversteps and the extra ones side by side, the same rows as the main
// window's lists. The main window keeps two ("Отступления" and "Экспресс-оценка") and shows them on command.

#include <string>

#include <wx/dialog.h>

class VKespOvrList;

class VKespOvrsDialog : public wxDialog
{
public:
    VKespOvrsDialog(wxWindow* parent, const std::wstring& title);

    VKespOvrList* GetMainList() const { return mainList; }
    VKespOvrList* GetExtraList() const { return extraList; }

private:
    VKespOvrList* mainList = nullptr;
    VKespOvrList* extraList = nullptr;
};
