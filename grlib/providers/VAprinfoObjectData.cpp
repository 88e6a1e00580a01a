/*
 * Fills the record lists of bridges, tunnels, joints and crossings with the results of range
 * queries on the a-priori data. Each query result replaces the whole list, so a provider can be
 * refilled for another range without calling Clear.
 */
#include "grlib/providers/VAprinfoObjectData.h"

VAprinfoBridgeData::VAprinfoBridgeData(const VAprinfo& aprinfo, double from, double to, VStructureZones zones)
{
    records = aprinfo.GetBridges(from, to, zones);
}

void VAprinfoBridgeData::Fill(const VAprinfo& aprinfo, double from, double to, VStructureValues values)
{
    records = aprinfo.GetBridges(from, to, values);
}

VAprinfoTunnelData::VAprinfoTunnelData(const VAprinfo& aprinfo, double from, double to, VStructureZones zones)
{
    records = aprinfo.GetTunnels(from, to, zones);
}

void VAprinfoTunnelData::Fill(const VAprinfo& aprinfo, double from, double to, VStructureValues values)
{
    records = aprinfo.GetTunnels(from, to, values);
}

std::wstring VAprinfoChamferedJointData::GetLabel(std::uint64_t index) const
{
    // Called for its range check alone: the label is the same for every joint, yet a bad index
    // must still throw.
    Record(index);
    return L"ур.п";
}

void VAprinfoChamferedJointData::Fill(const VAprinfo& aprinfo, double from, double to)
{
    const std::vector<VAprinfoChamJointRecord> joints = aprinfo.GetChamJoints(from, to);
    // Each joint is converted to the list's element type, so only what VAprinfoIndexRecord holds
    // is kept.
    records.assign(joints.begin(), joints.end());
}

VAprinfoCrossingData::VAprinfoCrossingData(const VAprinfo& aprinfo, double from, double to)
{
    records = aprinfo.GetCrossings(from, to);
}

void VAprinfoCrossingData::Fill(const VAprinfo& aprinfo, double from, double to)
{
    records = aprinfo.GetCrossings(from, to);
}
