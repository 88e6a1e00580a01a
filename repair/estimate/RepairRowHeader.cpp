// The place keys of a row of the repair estimate document.

#include "repair/estimate/RepairRowHeader.h"

#include "baselib/tagtree/VTagTree.h"
#include "calclib/aprinfo/VAprinfo.h"

void WriteRepairRowHeader(VTagTree& tree, const std::wstring& rowPrefix, const VAprinfo& aprinfo, double coord)
{
    // Outside every track distance the road code is the out-of-direction text, which names no way.
    const std::wstring& assetnum = aprinfo.GetEkasuiCode(aprinfo.GetRoadCode(coord));
    if (!assetnum.empty())
    {
        tree.SetString(rowPrefix + L"Assetnum", assetnum);
        return;
    }
    tree.SetString(rowPrefix + L"Direction", aprinfo.dirCode);
    tree.SetString(rowPrefix + L"way", aprinfo.wayName);
}
