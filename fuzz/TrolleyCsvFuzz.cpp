// Fuzz target: the text files of the measuring trolleys and of the Аксиома system from outside, read line by line
// and field by field as the workstation's imports read them: a trolley ride of ТЕРНАВ and of Радиоавионика (driven
// either way) built into a new ride, the accelerations of Аксиома laid over a ride of 2 km, and the reference points
// of the track line. The readers either give their records or say why not (VException); a crash, another
// exception, undefined behaviour or a long loop is a finding.

#include <cstddef>
#include <cstdint>
#include <deque>

#include "admin/commands/AccelerationsImport.h"
#include "admin/commands/TrolleyRideImport.h"
#include "admin/commands/TrolleyXyz.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/VException.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/dataset/VDataSet.h"
#include "fuzz/VFuzzTempFile.h"

namespace
{
void ReadTrolley(const std::wstring& path, VTrolleyMaker maker, bool invert)
{
    const std::deque<VTrolleyRecord> records = ReadTrolleyRecords(path, maker, invert);
    if (records.empty())
        return;
    // The passport of the import is the database's; made-up kilometres of 1000 m stand for it here.
    const VAprinfo aprinfo;
    VDataSet ride;
    if (maker == VTrolleyMaker::Ternav)
        LoadTrolleyRide(records, aprinfo, ride);
    else
        LoadTrolleyRideRA(records, aprinfo, ride);
}

void ReadAccelerations(const std::wstring& path)
{
    std::deque<VAxiomRow> rows;
    try
    {
        rows = ReadAxiomRows(path);
    }
    catch (const VException&)
    {
        return;
    }
    // A ride of kilometres 0 and 1 at a frame every metre.
    VDataSet ride;
    VAbsCoordData& coords = ride.GetAbsCoord();
    coords.Create(2000, 0, 0.0);
    for (std::uint64_t i = 0; i < coords.GetCount(); ++i)
        coords.GetItem(i) = static_cast<double>(i);
    ApplyAxiomRows(ride, std::move(rows), path);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const VFuzzTempFile input("trolley.csv", data, size);
    const std::wstring path = platform::ToWide(input.Path());
    ReadTrolley(path, VTrolleyMaker::Ternav, false);
    ReadTrolley(path, VTrolleyMaker::Radioavionika, false);
    ReadTrolley(path, VTrolleyMaker::Radioavionika, true);
    ReadAccelerations(path);
    try
    {
        ReadReferencePoints(path);
    }
    catch (const VException&)
    {
    }
    return 0;
}
