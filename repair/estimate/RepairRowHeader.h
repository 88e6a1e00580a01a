#pragma once

// The place keys that begin a row of the repair estimate document: the EKASUI code of the way at the row's place,
// or, when the passport knows none, the direction code and the way name.

#include <string>

class VAprinfo;
class VTagTree;

// Under the row prefix (which ends with the separator): "Assetnum", the EKASUI way code of the railway road whose
// track distance holds the absolute coordinate, when it is not empty; otherwise "Direction" and "way".
void WriteRepairRowHeader(VTagTree& tree, const std::wstring& rowPrefix, const VAprinfo& aprinfo, double coord);
