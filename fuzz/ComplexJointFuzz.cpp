// Fuzz target: the complex joint evaluation block of a ride file from outside (see FuzzBlock.h). Its records
// are read or the read fails with its text, and what was read is written back; a crash, an exception or
// undefined behaviour is a finding.

#include <cstddef>
#include <cstdint>

#include "baselib/platform/WidePaths.h"
#include "c4flib/VBaseDataFile.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/joints/VComplexJoint.h"
#include "fuzz/FuzzBlock.h"
#include "fuzz/VFuzzTempFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const VFuzzTempFile ride("joints.c4f", nullptr, 0);
    VBaseDataFile file;
    file.Open(platform::ToWide(ride.Path()), VFileOpenMode::Create);
    if (WriteFuzzBlock(file, GetParameterDataType(PRM_COMPLEX_JOINTS), data, size))
    {
        VComplexJointList list;
        if (list.LoadStoredRecords(file))
            list.Save(file);
        list.GetErrorText();
    }
    file.Close();
    return 0;
}
