#pragma once

// What the repair project dialog offers for choice, read by the main window from the reference tables.

#include <map>
#include <string>
#include <vector>

struct VRepairChoiceLists
{
    // Direction code -> "code (name)".
    std::map<std::wstring, std::wstring> directionNames;
    // Direction code -> its way codes.
    std::map<std::wstring, std::vector<std::wstring>> waysByDirection;
    // ENU_REPAIR_TYPE names, ENU_WAYCAT names and ENU_MANAGE_UKLON texts ("name (gradient)"), in table order.
    std::vector<std::wstring> repairTypes;
    std::vector<std::wstring> wayCategories;
    std::vector<std::wstring> rulingGradients;
};
