#pragma once

// The event by which a ride list asks its owner to bring lists up to date after a context action: the files the
// action ran on and the kinds of list (VUpdatedList) to update. The owner binds VEVT_UPDATE_LIST.

#include "baselib/folders/VFileName.h"

#include <wx/event.h>

#include <set>
#include <vector>

class VUpdateListEvent : public wxCommandEvent
{
public:
    VUpdateListEvent(std::vector<VFileName> files, std::set<int> lists);

    wxEvent* Clone() const override { return new VUpdateListEvent(*this); }

    const std::vector<VFileName>& GetFiles() const { return m_files; }
    const std::set<int>& GetLists() const { return m_lists; }

private:
    std::vector<VFileName> m_files;
    std::set<int> m_lists;
};

wxDECLARE_EVENT(VEVT_UPDATE_LIST, VUpdateListEvent);
