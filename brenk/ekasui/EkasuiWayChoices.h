#pragma once

// What the EKASUI import and comparison dialogs offer as their direction filter: the direction and way pairs of the
// folder's Way.xml (a missing attribute as "NULL") and of ADM_WAY (a NULL code as the empty text), once each in
// code order, and the kinds of the database's directions (the first row of a code wins; NULL as -1).

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class VIBDatabase;
class wxWindow;

struct VEkasuiWayChoices
{
    std::vector<std::pair<std::wstring, std::wstring>> pairs;
    std::map<std::wstring, std::int16_t> directionTypes;
};

// Reads them in a transaction of its own; a database error is shown over the parent (none: without an owner) and
// what was read before it stays.
VEkasuiWayChoices ReadEkasuiWayChoices(wxWindow* parent, VIBDatabase& database, const std::wstring& folder);
