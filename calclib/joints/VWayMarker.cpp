/*
 * Stores way markers in a tag tree and restores them, one key per field below a prefix. The list
 * writes its count first and gives each marker an indexed prefix, and reading follows the same
 * layout, so key names must match on both sides.
 */
#include "calclib/joints/VWayMarker.h"

#include "baselib/tagtree/VTagTree.h"

#include <algorithm>

bool VWayMarker::Write(VTagTree& tree, const std::wstring& prefix) const
{
    tree.SetInt(prefix + L".index", index);
    tree.SetDouble(prefix + L".abscoord", abscoord);
    tree.SetInt(prefix + L".id", id);
    tree.SetInt(prefix + L".type", type);
    tree.SetDouble(prefix + L".latitude", latitude);
    tree.SetDouble(prefix + L".longitude", longitude);
    tree.SetTime(prefix + L".timestamp", timestamp);
    tree.SetString(prefix + L".source", source);
    return true;
}

bool VWayMarker::Read(const VTagTree& tree, const std::wstring& prefix)
{
    index = tree.GetInt(prefix + L".index", 0);
    abscoord = tree.GetDouble(prefix + L".abscoord", 0.0);
    id = tree.GetInt(prefix + L".id", 0);
    type = static_cast<std::int32_t>(tree.GetInt(prefix + L".type", 0));
    latitude = tree.GetDouble(prefix + L".latitude", 0.0);
    longitude = tree.GetDouble(prefix + L".longitude", 0.0);
    timestamp = tree.GetTime(prefix + L".timestamp");
    source = tree.GetString(prefix + L".source", L"");
    return true;
}

bool VWayMarkerList::Write(VTagTree& tree, const std::wstring& prefix) const
{
    tree.SetInt(prefix + L".recCount", static_cast<std::int64_t>(markers.size()));
    for (std::size_t i = 0; i < markers.size(); ++i)
        markers[i].Write(tree, MakeIndexedKey(prefix, i, L""));
    return true;
}

bool VWayMarkerList::Read(const VTagTree& tree, const std::wstring& prefix)
{
    // Without this a second read would append to the markers of the first.
    Clear();
    // The count comes from a file: no more markers than the tree has keys.
    const std::int64_t count =
        std::clamp<std::int64_t>(tree.GetInt(prefix + L".recCount", 0), 0, static_cast<std::int64_t>(tree.GetSize()));
    // With 90 keys in the tree a stored count of 1000000 is cut to 90, and a negative one to 0. A
    // marker whose keys are missing is still added, with default values.
    for (std::int64_t i = 0; i < count; ++i)
    {
        VWayMarker marker;
        marker.Read(tree, MakeIndexedKey(prefix, static_cast<std::uint64_t>(i), L""));
        markers.push_back(std::move(marker));
    }
    loaded = true;
    return true;
}

void VWayMarkerList::Clear()
{
    markers.clear();
    // Add does not set this flag again; of the methods here only Read does.
    loaded = false;
}
