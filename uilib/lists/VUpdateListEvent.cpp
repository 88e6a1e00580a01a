/*
 * Defines the list-update event, a command event, which wxWidgets passes up to parent windows.
 */
#include "uilib/lists/VUpdateListEvent.h"

wxDEFINE_EVENT(VEVT_UPDATE_LIST, VUpdateListEvent);

VUpdateListEvent::VUpdateListEvent(std::vector<VFileName> files, std::set<int> lists)
    : wxCommandEvent(VEVT_UPDATE_LIST, 0), m_files(std::move(files)), m_lists(std::move(lists))
{
}
