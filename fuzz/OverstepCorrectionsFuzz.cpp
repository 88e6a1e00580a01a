// Fuzz target: the overstep corrections block of a ride file from outside (its tag-tree form or the fixed
// records of older files; see FuzzBlock.h). Loading either fails with its text or gives a list that is
// written back as a tag tree; a crash, an exception, undefined behaviour or a long loop is a finding.

#include <cstddef>
#include <cstdint>

#include "baselib/platform/WidePaths.h"
#include "baselib/tagtree/VTagTree.h"
#include "c4flib/VBaseDataFile.h"
#include "calclib/overstep/VOverstepCorrectionList.h"
#include "fuzz/FuzzBlock.h"
#include "fuzz/VFuzzTempFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const VFuzzTempFile ride("corrections.c4f", nullptr, 0);
    VBaseDataFile file;
    file.Open(platform::ToWide(ride.Path()), VFileOpenMode::Create);
    constexpr std::int32_t type = VOverstepCorrectionList::BLOCK_TYPE;
    if (WriteFuzzBlock(file, type, data, size))
    {
        VOverstepCorrectionList list;
        if (list.LoadFromRide(file, type, 1000))
        {
            VTagTree tree;
            list.Save(tree);
            VOverstepCorrectionList again;
            again.Load(tree);
        }
    }
    file.Close();
    return 0;
}
