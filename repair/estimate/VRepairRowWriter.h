#pragma once

// The fields of one row of the repair estimate document, keyed "section.row.field" (MakeIndexedKey).

#include <cstdint>
#include <string>

#include "baselib/tagtree/VTagTree.h"
#include "baselib/time/VDateTime.h"
#include "baselib/types/VPicture.h"
#include "baselib/types/VSpeeds.h"
#include "calclib/aprinfo/VAprinfo.h"

class VRepairRowWriter
{
public:
    VRepairRowWriter(VTagTree& tree, const std::wstring& section, std::uint64_t row)
        : tree(tree), prefix(MakeIndexedKey(section, row, L"") + L".")
    {
    }

    // "section.row.", the beginning of every key of the row.
    const std::wstring& Prefix() const { return prefix; }
    void Int(const wchar_t* field, std::int64_t value) { tree.SetInt(prefix + field, value); }
    void Double(const wchar_t* field, double value) { tree.SetDouble(prefix + field, value); }
    void Text(const wchar_t* field, const std::wstring& value) { tree.SetString(prefix + field, value); }
    void Speeds(const wchar_t* field, const VSpeeds& value) { tree.SetSpeeds(prefix + field, value); }
    void Time(const wchar_t* field, const VDateTime& value) { tree.SetTime(prefix + field, value); }
    void Picture(const wchar_t* field, const VPicture& value) { tree.SetPicture(prefix + field, value); }
    // The way coordinate of an absolute coordinate: the kilometre as an integer, the metre as a double.
    void Place(const wchar_t* kmField, const wchar_t* metreField, const VAprinfo& aprinfo, double coord)
    {
        const VWayCoord way = aprinfo.GetWayCoord(coord);
        Int(kmField, way.km);
        Double(metreField, way.m);
    }

private:
    VTagTree& tree;
    std::wstring prefix;
};
