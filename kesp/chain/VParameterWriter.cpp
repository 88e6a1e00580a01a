/*
 * Frames are emitted first and then stored, while single oversteps and those unpacked from a
 * kilometre result are stored without being emitted.
 */
#include "kesp/chain/VParameterWriter.h"

#include "kesp/chain/VHoldingStage.h"
#include "kesp/chain/VTempStorage.h"

VParameterWriter::VParameterWriter(VTempStorage* tempStorage) : storage(tempStorage) {}

VParameterWriter::~VParameterWriter()
{
    if (!IsEmpty())
        LogUnprocessedData(L"VParameterWriter");
}

void VParameterWriter::Put(const VKespParameterPtr& frame)
{
    Emit(frame);
    if (storage != nullptr)
        storage->WriteFrame(*frame);
}

void VParameterWriter::Put(const VBasicOverstepPtr& overstep)
{
    if (storage != nullptr)
        storage->WriteOverstep(overstep);
}

void VParameterWriter::Put(const VKESPKmDataPtr& km)
{
    if (storage == nullptr)
        return;
    // Written one by one in the order of the result; a kilometre without oversteps writes nothing.
    for (std::size_t i = 0; i < km->GetOverstepCount(); ++i)
        storage->WriteOverstep(km->GetOverstep(i));
}
