/*
 * Looks up everything the a-priori data says at the current frame's coordinate and stores it in
 * the analyser, or blanks a record for comparison. Fill reads the frame and the client identifiers
 * from the analyser and writes back to two places there, the passport fields and the current
 * record. Both inputs must therefore be set before it runs.
 */
#include "calclib/reports/VRideInfoRecord.h"

#include <cmath>

#include "calclib/reports/VPositionAnalyser.h"
#include "calclib/situation/VSituation.h"

void VRideInfoRecord::Clear()
{
    dirCode.clear();
    pntCode = 0;
    pchFullName.clear();
    dirName.clear();
    wayName.clear();
    pchCode.clear();
    stationText.clear();
    ekasuiPchCode.clear();
    wobLeftFlag = 0;
    wobRightFlag = 0;
    wobLeftText.clear();
    wobRightText.clear();
    runInKind.clear();
    // -1 stands for no speed, as in Fill, so that a real speed of 0 stays distinct from it.
    runInSpeed = -1;
    lineClass.clear();
    lineSpec.clear();
    clientTexts[1].clear();
    clientTexts[2].clear();
}

void VRideInfoRecord::Fill(VPositionAnalyser& analyser, const VSituation& situation)
{
    const VAprinfo& aprinfo = situation.GetAprinfo();
    const VKespParameter& frame = analyser.GetCurrentFrame();
    const double x = frame.absCoord;
    const std::int32_t direction = frame.moveDirection;

    VFramePassportFields& passport = analyser.GetCurrentPassport();
    passport.orderSpeeds = aprinfo.GetSpeeds(x);
    passport.tempSpeeds = aprinfo.GetTempSpeeds(x);
    passport.runInSpeeds = aprinfo.GetTestrunSpeeds(x);
    passport.planElementKind = situation.GetPassportPlanKind(x);
    passport.levelElementKind = situation.GetPassportLevelKind(x);
    // Derived from the level kind just stored, so it must follow that lookup. Straight track and a
    // place without a passport line leave it false.
    passport.inLevelCurve = passport.levelElementKind == ZL_ELEMENT_TRANSITION ||
                            passport.levelElementKind == ZL_ELEMENT_CIRCULAR ||
                            passport.levelElementKind == ZL_ELEMENT_JOINING;
    passport.levelNorm = static_cast<float>(aprinfo.GetStraightLevelNorm(x));
    passport.gaugeNorm = static_cast<float>(aprinfo.GetStraightWidthNorm(x));
    passport.sleeperKind = aprinfo.GetSpalaType(x);
    passport.richThread = aprinfo.GetStraightRichThread(x);
    passport.route = aprinfo.GetChrouteAt(x);
    passport.bridge = aprinfo.GetBridgeAt(x);
    // The length is looked up only on the structure itself; in the protection zone it keeps the 0
    // that SetCurrentFrame gave the fresh fields. The fraction is cut, not rounded: 25.9 m gives
    // 25. The tunnel below works alike.
    if (passport.bridge == 1)
        passport.bridgeLength = static_cast<std::int32_t>(std::trunc(aprinfo.GetBridgeLength(x)));
    passport.tunnel = aprinfo.GetTunnelAt(x);
    if (passport.tunnel == 1)
        passport.tunnelLength = static_cast<std::int32_t>(std::trunc(aprinfo.GetTunnelLength(x)));

    // A reference to the analyser's own record. Each field is assigned below or handed to a lookup
    // as its output, so no Clear is needed between frames.
    VRideInfoRecord& info = analyser.GetCurrentInfo();
    info.dirCode = aprinfo.dirCode;
    info.pntCode = aprinfo.GetPntCode(x);
    aprinfo.GetPchTexts(x, info.pchFullName, info.pchText);
    info.pchName = aprinfo.GetDistanceName(x);
    info.dirName = aprinfo.dirName;
    info.wayName = aprinfo.wayName;
    info.pchCode = aprinfo.GetPchCode(x);
    aprinfo.GetStationTexts(x, direction, info.stationText, info.stationTextWithDistance);
    // Takes the distance text that GetPchTexts filled above, so it must stay after that call.
    info.ekasuiPchCode = aprinfo.GetEkasuiCode(info.pchText);
    info.wobLeftFlag = aprinfo.GetWobLeftAt(x) ? 1 : 0;
    info.wobRightFlag = aprinfo.GetWobRightAt(x) ? 1 : 0;
    info.wobLeftText = aprinfo.GetWobLeftNum(x);
    info.wobRightText = aprinfo.GetWobRightNum(x);
    info.runInKind = MachineKindText(aprinfo.GetTestrunMachine(x));
    const VSpeed runIn = passport.runInSpeeds.GetSpeed(PassengerCategory);
    info.runInSpeed = runIn.IsSet() ? runIn.GetValue() : -1;
    info.lineClass = aprinfo.GetLineClassText(x);
    info.lineSpec = aprinfo.GetLineSpecText(x);
    const VClientInfo& client = analyser.GetClientInfo();
    // Assigned one by one, into the texts' own storage.
    info.clientTexts[0] = client.workstationId;
    info.clientTexts[1] = client.rideId;
    info.clientTexts[2] = client.sessionId;
    info.sideway = frame.sideway;
}
