#pragma once

// Driving a program's main window as the user would: menu commands sent as the choice of their items, rides
// selected in its lists, and the settings files it writes read back.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>
#include <wx/window.h>

#include "baselib/folders/VDirectory.h"
#include "baselib/platform/WidePaths.h"
#include "uilib/lists/VTrailListCtrl.h"

// The settings file of the name in the user's settings folder.
inline std::filesystem::path ConfigFile(const char* name)
{
    return platform::ToPath(VDirectory::Instance().GetConfigDir().GetFullName()) / name;
}

// The menu command of the id sent to the frame, as the choice of its item sends it; whether a handler took it.
inline bool SendCommand(wxWindow& frame, int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(&frame);
    return frame.ProcessWindowEvent(event);
}

// Selects the rows of the list that show the named rides, and only those, as the user's clicks do.
template <typename List> void SelectRides(List& list, const std::vector<std::wstring>& names)
{
    list.SetItemState(-1, 0, wxLIST_STATE_SELECTED);
    std::size_t selected = 0;
    for (std::size_t row = 0; row < list.GetShown().GetCount(); ++row)
    {
        const auto& item = list.GetShown().GetItems()[row];
        std::wstring name;
        if constexpr (std::is_same_v<List, VTrailListCtrl>)
            name = item->File.GetName();
        else
            name = item->GetName();
        if (std::find(names.begin(), names.end(), name) != names.end())
        {
            list.SetItemState(static_cast<long>(row), wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
            ++selected;
        }
    }
    EXPECT_EQ(selected, names.size()) << "rows shown for the rides to select";
}

// The keys of a settings file and their values as written.
inline std::map<std::string, std::string> ReadKeys(const std::filesystem::path& file)
{
    std::map<std::string, std::string> keys;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (const auto equals = line.find('='); equals != std::string::npos)
            keys[line.substr(0, equals)] = line.substr(equals + 1);
    return keys;
}
