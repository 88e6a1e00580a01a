#pragma once

// Follows where the car is on the track while a ride is decoded: it holds the current and the previous frame
// with what the passport says of them, and queues an event message for each change between the two (an
// a-priori object beginning or ending, a mark passed). It has no input side: its owner drives it per frame
// with SetCurrentFrame, VRideInfoRecord::Fill, BuildRideEventLog, then drains it and calls ShiftFrame.

#include <array>
#include <deque>

#include "baselib/dataflow/VDataProcessor.h"
#include "baselib/version/WorkstationId.h"
#include "calclib/detectors/VKespMessageData.h"
#include "calclib/params/VKespParameter.h"
#include "calclib/reports/VRideInfoRecord.h"

class VPositionAnalyser : public VDataOut<VKespMessageData>
{
public:
    VPositionAnalyser();

    bool HasData() override { return !IsEmpty(); }
    bool IsEmpty() override { return queue.empty(); }
    VKespMessageData& Front() override;
    void Pop() override;
    void Flush() override {}
    void Clear() override {}

    // Copies the frame record; the passport fields of the frame start fresh until VRideInfoRecord::Fill.
    void SetCurrentFrame(const VKespParameter& frame);
    // The current frame, with its passport fields, becomes the previous one, without a copy of the record: the
    // current frame is then the one before it, until SetCurrentFrame sets the next.
    void ShiftFrame();

    // On board, for every frame after the shift: the signs of the steps of the decoder's coordinate and of the
    // bound one (absCoord) from the previous frame, -1 when it fell, else +1; when the two differ the car stands
    // the other way round, and the current frame is mirrored; the sign of the speed.
    void UpdateDirections();
    // Whether a change of direction lies between the previous and the current frame: both decoded, of one route
    // section, in different zones of the passport's change-of-direction list.
    bool IsApproachingChange() const;

    VKespParameter& GetCurrentFrame() { return frames[current]; }
    const VKespParameter& GetCurrentFrame() const { return frames[current]; }
    const VKespParameter& GetPreviousFrame() const { return frames[1 - current]; }
    VFramePassportFields& GetCurrentPassport() { return currentPassport; }
    const VFramePassportFields& GetPreviousPassport() const { return previousPassport; }
    VRideInfoRecord& GetCurrentInfo() { return currentInfo; }
    const VRideInfoRecord& GetCurrentInfo() const { return currentInfo; }
    VRideInfoRecord& GetPreviousInfo() { return previousInfo; }
    const VClientInfo& GetClientInfo() const { return clientInfo; }
    // The identifiers of the ride section that the published answers and datagrams carry.
    void SetClientInfo(const VClientInfo& info) { clientInfo = info; }
    std::deque<VKespMessageData>& GetQueue() { return queue; }

private:
    // The current and the previous frame record, which swap places at each shift (a record is 4 KB).
    std::array<VKespParameter, 2> frames;
    std::size_t current = 0;
    VFramePassportFields currentPassport;
    VFramePassportFields previousPassport;
    VRideInfoRecord currentInfo;
    VRideInfoRecord previousInfo;
    std::deque<VKespMessageData> queue;
    VClientInfo clientInfo;
};
