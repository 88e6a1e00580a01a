/*
 * Puts two overstep lists side by side, each taking half the width; the rows come from callers
 * through the getters.
 */
#include "kesp/ui/VKespOvrsDialog.h"

#include <wx/sizer.h>

#include "kesp/ui/VKespOvrList.h"

VKespOvrsDialog::VKespOvrsDialog(wxWindow* parent, const std::wstring& title)
    : wxDialog(parent, wxID_ANY, wxString(title), wxDefaultPosition, wxSize(600, 1000),
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX | wxMAXIMIZE_BOX | wxRESIZE_BORDER)
{
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    mainList = new VKespOvrList(this, wxID_ANY);
    extraList = new VKespOvrList(this, wxID_ANY);
    sizer->Add(mainList, wxSizerFlags(1).Expand().Border(wxALL, 1));
    sizer->Add(extraList, wxSizerFlags(1).Expand().Border(wxALL, 1));
    SetSizer(sizer);
    // Fits the window to the lists' smallest size, then forbids making it smaller.
    sizer->SetSizeHints(this);
}
