/*
 * Translates between the coordinate server's byte records and the program's own values. Requests
 * are recognised by signature, then their body is read by kind; encoding is the reverse.
 * Successful answers take two steps: one function gathers the values, either for a requested place
 * or from the analyser's current frame, and another lays them out at the fixed offsets of the old
 * or new format. Error answers skip the gathering and write their few fields directly. The
 * functions keep no state between calls.
 */
#include "kesp/acquisition/CoordAnswer.h"

#include <algorithm>
#include <cstring>

#include "baselib/strlib/Strings.h"
#include "baselib/types/VWayCoord.h"
#include "baselib/version/ProgramVersion.h"
#include "c4flib/LittleEndian.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/reports/VPositionAnalyser.h"

namespace
{

constexpr const char* OldSignature = "CXANSWER";
constexpr const char* NewSignature = "CXANSWRX";
// The position is the value of VCoordRequestKind, used as a cast in both directions: "CXQUEST2" at
// index 2 is Selected. Reordering either list alone would mix up the kinds.
constexpr const char* RequestSignatures[] = {"CXQUESTI", "CXQUESTJ", "CXQUEST2"};

// Everything an answer of either format carries, resolved before it is laid out.
struct VAnswerFields
{
    std::uint32_t dpp = 0;
    double coordinate = 0;
    VWayCoord way;
    std::wstring dirCode;
    std::wstring dirName;
    std::wstring wayName;
    std::wstring station;
    std::wstring pchCode;
    std::wstring pchName;
    std::wstring pchFullName;
    float speed = 0;
    std::int64_t rideTime = 0;
    std::int32_t direction = 0;
    // The new format only.
    std::array<double, 4> gps{};
    std::wstring roadCode;
    std::wstring roadName;
    std::wstring roadEkasui;
    std::wstring carName;
    std::wstring carCode;
    std::int32_t picket = 0;
    std::int32_t dirType = 0;
    std::wstring workstation;
    std::wstring secondId;
    std::int32_t pprFile = 0;
    std::int32_t pprKadr = 0;
};

// The type argument fixes how many bytes are written. Callers name it explicitly, so changing the
// type of a member does not silently shift the wire layout.
template <class T> void Put(std::uint8_t* answer, std::size_t offset, T value)
{
    le::Store(answer + offset, value);
}

void PutSignature(std::uint8_t* answer, const char* signature)
{
    // Copies the eight characters without the terminating zero, as the next field starts right
    // after them.
    std::memcpy(answer, signature, CoordSignatureSize);
}

void PutNarrow(std::uint8_t* field, std::size_t size, const std::string& text)
{
    // The size must be at least 1, or the unsigned subtraction wraps. A field of 8 bytes holds up
    // to 7 characters and a zero; clearing the remainder also removes an older, longer text when a
    // ready-made answer is changed.
    const std::size_t n = std::min(text.size(), size - 1);
    std::memcpy(field, text.data(), n);
    std::fill(field + n, field + size, std::uint8_t{0});
}

// The place's texts and values from the a-priori data, as the answers built on request take them.
void FillFromAprinfo(VAnswerFields& fields, const VAprinfo& aprinfo)
{
    // The coordinate must be set before this call, because the lookups below depend on it.
    const double x = fields.coordinate;
    fields.dirCode = aprinfo.dirCode;
    fields.dirName = aprinfo.dirName;
    fields.wayName = aprinfo.wayName;
    fields.pchCode = aprinfo.HasPchAt(x) ? aprinfo.GetPchCode(x) : std::wstring();
    fields.pchFullName = aprinfo.GetPchFullName(x);
    fields.pchName = aprinfo.GetDistanceName(x);
    fields.roadCode = aprinfo.GetRoadCode(x);
    fields.roadName = aprinfo.GetRoadName(x);
    // Looked up by the road code rather than by coordinate, so it has to follow the assignment of
    // roadCode.
    fields.roadEkasui = aprinfo.GetEkasuiCode(fields.roadCode);
    fields.picket = aprinfo.GetPicket(x).pk;
    fields.dirType = aprinfo.dirType;
}

// The fields follow one another without gaps, the last one ending at 297 + 16 = 313, the size of
// the record. An inserted or resized field would move everything after it and break the clients'
// reading.
VOldCoordAnswer LayOutOld(const VAnswerFields& f)
{
    VOldCoordAnswer a{};
    PutSignature(a.data(), OldSignature);
    Put<std::uint32_t>(a.data(), 8, f.dpp);
    // The data flag: 1 marks an answer with a place, while the error answers leave it 0.
    a[12] = 1;
    Put<double>(a.data(), 13, f.coordinate);
    Put<std::int32_t>(a.data(), 21, f.way.km);
    Put<float>(a.data(), 25, f.way.m);
    // The direction code is sent twice, as a number here and as text at 297, so a code that is not
    // purely numeric still reaches the client in full.
    Put<std::int32_t>(a.data(), 29, TextToInt(f.dirCode));
    PutCoordText(a.data() + 33, 8, f.wayName);
    PutCoordText(a.data() + 41, 80, f.dirName);
    PutCoordText(a.data() + 121, 80, f.station);
    Put<std::int32_t>(a.data(), 201, TextToInt(f.pchCode));
    PutCoordText(a.data() + 205, 60, f.pchName);
    Put<float>(a.data(), 265, f.speed);
    PutCoordText(a.data() + 269, 16, f.pchFullName);
    Put<std::int64_t>(a.data(), 285, f.rideTime);
    Put<std::int32_t>(a.data(), 293, f.direction);
    PutCoordText(a.data() + 297, 16, f.dirCode);
    return a;
}

// The used part ends at 649 + 4 = 653; the bytes from there to 1024 stay zero from the
// initialisation. Unlike the old format, the direction code is sent as text alone and the distance
// code not at all.
VNewCoordAnswer LayOutNew(const VAnswerFields& f)
{
    VNewCoordAnswer a{};
    PutSignature(a.data(), NewSignature);
    Put<std::uint32_t>(a.data(), 8, f.dpp);
    a[12] = 1;
    Put<double>(a.data(), 13, f.coordinate);
    Put<std::int32_t>(a.data(), 21, f.way.km);
    Put<float>(a.data(), 25, f.way.m);
    PutCoordText(a.data() + 29, 16, f.dirCode);
    PutCoordText(a.data() + 45, 80, f.dirName);
    PutCoordText(a.data() + 125, 8, f.wayName);
    PutCoordText(a.data() + 133, 80, f.station);
    PutCoordText(a.data() + 213, 16, f.pchFullName);
    PutCoordText(a.data() + 229, 60, f.pchName);
    Put<float>(a.data(), 289, f.speed);
    Put<std::int64_t>(a.data(), 293, f.rideTime);
    Put<std::int32_t>(a.data(), 301, f.direction);
    // Four doubles at 305, 313, 321 and 329, ending at 337 where the road code begins. Their order
    // is the one PublishedFields gives: latitude, longitude, altitude, time.
    for (std::size_t i = 0; i < f.gps.size(); ++i)
        Put<double>(a.data(), 305 + 8 * i, f.gps[i]);
    PutCoordText(a.data() + 337, 16, f.roadCode);
    PutCoordText(a.data() + 353, 80, f.roadName);
    // These offsets are named because code outside this layout replaces the car texts in a
    // finished answer; they must match the gap between 445 and 509.
    PutCoordText(a.data() + NewAnswerCarNameOffset, NewAnswerCarTextSize, f.carName);
    PutCoordText(a.data() + NewAnswerCarCodeOffset, NewAnswerCarTextSize, f.carCode);
    PutCoordText(a.data() + 509, 32, f.roadEkasui);
    PutNarrow(a.data() + 541, 32, GetProgramVersionNarrow());
    Put<std::int32_t>(a.data(), 573, f.picket);
    Put<std::int32_t>(a.data(), 577, f.dirType);
    PutCoordText(a.data() + 581, 32, f.workstation);
    PutCoordText(a.data() + 613, 32, f.secondId);
    Put<std::int32_t>(a.data(), 645, f.pprFile);
    Put<std::int32_t>(a.data(), 649, f.pprKadr);
    return a;
}

// Speed, satellite values and PPR codes keep their zero defaults, and the car and client
// identifiers stay empty until the caller adds them.
VAnswerFields OnRequestFields(const VCoordPlace& place, const VAprinfo& aprinfo)
{
    VAnswerFields fields;
    fields.dpp = place.dpp;
    fields.coordinate = place.coordinate;
    fields.way = aprinfo.GetWayCoord(place.coordinate);
    fields.rideTime = place.rideTime;
    fields.direction = place.direction;
    FillFromAprinfo(fields, aprinfo);
    fields.station = aprinfo.GetStationText(place.coordinate, place.direction, VDistanceText::Omit);
    return fields;
}

VAnswerFields PublishedFields(const VPositionAnalyser& analyser, const VAprinfo& aprinfo, std::int64_t rideTime,
                              std::int32_t direction, float speed)
{
    const VKespParameter& frame = analyser.GetCurrentFrame();
    const VRideInfoRecord& info = analyser.GetCurrentInfo();
    VAnswerFields fields;
    fields.dpp = frame.dpp;
    fields.coordinate = frame.correctedCoord;
    fields.way = frame.wayCoord;
    fields.rideTime = rideTime;
    fields.direction = direction;
    fields.speed = speed;
    // Fills all place texts first; the analyser's texts then replace those it has. Reversing the
    // order would lose the analyser's values. The road code and names, the picket and the
    // direction type remain from the a-priori data.
    FillFromAprinfo(fields, aprinfo);
    fields.dirCode = info.dirCode;
    fields.dirName = info.dirName;
    fields.wayName = info.wayName;
    fields.pchCode = info.pchCode;
    fields.pchName = info.pchName;
    fields.pchFullName = info.pchFullName;
    fields.station = info.stationText;
    fields.gps = {frame.GpsSlot(PRM_GPS_LATITUDE).value, frame.GpsSlot(PRM_GPS_LONGITUDE).value,
                  frame.GpsSlot(PRM_GPS_ALTITUDE).value, frame.GpsSlot(PRM_GPS_TIME).value};
    fields.pprFile = frame.PprCodeSlot(PRM_PPR_FILE_CODE).value;
    fields.pprKadr = frame.PprCodeSlot(PRM_PPR_KADR_CODE).value;
    const VClientInfo& client = analyser.GetClientInfo();
    fields.workstation = client.workstationId;
    // The second identifier is the ride identifier here, but the session identifier in answers
    // built on request.
    fields.secondId = client.rideId;
    return fields;
}

std::wstring ErrorText(bool pairUsable, bool aprinfoLoaded)
{
    // The double failure is tested first, as either single test would also match it and hide the
    // other cause.
    if (!pairUsable && !aprinfoLoaded)
        return L"NO DPP|NO APRINFO";
    if (!pairUsable)
        return L"NO DPP";
    if (!aprinfoLoaded)
        return L"NO APRINFO";
    // Both inputs were usable, yet no place came out of them.
    return L"NO DATA";
}

} // namespace

bool VCoordRequest::WantsNewFormat() const
{
    // A "CXQUEST2" request with selector 0 or a negative one gets the old format.
    return kind == VCoordRequestKind::New || (kind == VCoordRequestKind::Selected && selector > 0);
}

std::optional<VCoordRequestKind> ParseCoordSignature(const std::uint8_t* signature)
{
    for (std::size_t i = 0; i < std::size(RequestSignatures); ++i)
        if (std::memcmp(signature, RequestSignatures[i], CoordSignatureSize) == 0)
            return static_cast<VCoordRequestKind>(i);
    return std::nullopt;
}

std::size_t CoordRequestBodySize(VCoordRequestKind kind)
{
    switch (kind)
    {
    case VCoordRequestKind::Old:
        return 4;
    case VCoordRequestKind::New:
        return 8;
    case VCoordRequestKind::Selected:
        break;
    }
    // For Selected: count, offset and selector of 4 bytes each and 44 unread bytes. With the
    // signature the three requests take 12, 16 and 64 bytes.
    return 56;
}

// The caller must have received the full body for the kind, since no length is checked here.
// Fields that a kind does not carry are not read and stay 0.
VCoordRequest ParseCoordRequest(VCoordRequestKind kind, const std::uint8_t* body)
{
    VCoordRequest request;
    request.kind = kind;
    request.dpp = le::Load<std::int32_t>(body);
    if (kind != VCoordRequestKind::Old)
        request.offset = le::Load<float>(body + 4);
    if (kind == VCoordRequestKind::Selected)
        request.selector = le::Load<std::int32_t>(body + 8);
    return request;
}

std::string EncodeCoordRequest(const VCoordRequest& request)
{
    // Zero-filled at full length, so the 44 unread bytes of a Selected request go out as zeros.
    std::string bytes(CoordSignatureSize + CoordRequestBodySize(request.kind), '\0');
    auto* data = reinterpret_cast<std::uint8_t*>(bytes.data());
    std::memcpy(data, RequestSignatures[static_cast<std::size_t>(request.kind)], CoordSignatureSize);
    // Offsets count from the signature here, and from the body when parsing: the count at 8 is
    // body + 0, the metre offset at 12 is body + 4.
    le::Store(data + 8, request.dpp);
    if (request.kind != VCoordRequestKind::Old)
        le::Store(data + 12, request.offset);
    if (request.kind == VCoordRequestKind::Selected)
        le::Store(data + 16, request.selector);
    return bytes;
}

void PutCoordText(std::uint8_t* field, std::size_t size, const std::wstring& text)
{
    PutNarrow(field, size, WStringToCp1251(text));
}

VOldCoordAnswer MakeCoordAnswer(const VCoordPlace& place, const VAprinfo& aprinfo)
{
    return LayOutOld(OnRequestFields(place, aprinfo));
}

// The identifiers are set after the common gathering, which knows nothing of the car. The old
// format has no fields for them, so its function does not take them.
VNewCoordAnswer MakeCoordAnswerX(const VCoordPlace& place, const VAprinfo& aprinfo, const VCoordCarIds& ids)
{
    VAnswerFields fields = OnRequestFields(place, aprinfo);
    fields.carName = ids.carName;
    fields.carCode = ids.carCode;
    fields.workstation = ids.client.workstationId;
    fields.secondId = ids.client.sessionId;
    return LayOutNew(fields);
}

// The count is echoed so that the client can match the error to its request. The two code texts
// hold "0" instead of being empty, and the remaining fields stay zero.
VOldCoordAnswer MakeCoordErrorAnswer(std::uint32_t dpp, bool pairUsable, bool aprinfoLoaded)
{
    VOldCoordAnswer a{};
    PutSignature(a.data(), OldSignature);
    Put<std::uint32_t>(a.data(), 8, dpp);
    PutCoordText(a.data() + 41, 80, ErrorText(pairUsable, aprinfoLoaded));
    PutCoordText(a.data() + 269, 16, L"0");
    PutCoordText(a.data() + 297, 16, L"0");
    return a;
}

// Keeps the 1024-byte layout in spite of the old signature, so the signature alone does not tell
// the length of a record. The reason therefore stands at 45, the new format's direction name, not
// at 41.
VNewCoordAnswer MakeCoordErrorAnswerX(std::uint32_t dpp, bool pairUsable, bool aprinfoLoaded)
{
    VNewCoordAnswer a{};
    PutSignature(a.data(), OldSignature);
    Put<std::uint32_t>(a.data(), 8, dpp);
    PutCoordText(a.data() + 29, 16, L"0");
    PutCoordText(a.data() + 45, 80, ErrorText(pairUsable, aprinfoLoaded));
    // The program version is sent even with an error, at the same offset as in a normal answer.
    PutNarrow(a.data() + 541, 32, GetProgramVersionNarrow());
    return a;
}

VOldCoordAnswer MakePublishedCoordAnswer(const VPositionAnalyser& analyser, const VAprinfo& aprinfo,
                                         std::int64_t rideTime, std::int32_t direction, float speed)
{
    return LayOutOld(PublishedFields(analyser, aprinfo, rideTime, direction, speed));
}

// Adds the car given by the caller; the workstation and ride identifiers have already come from
// the analyser's client record.
VNewCoordAnswer MakePublishedCoordAnswerX(const VPositionAnalyser& analyser, const VAprinfo& aprinfo,
                                          std::int64_t rideTime, std::int32_t direction, float speed,
                                          const std::wstring& carName, const std::wstring& carCode)
{
    VAnswerFields fields = PublishedFields(analyser, aprinfo, rideTime, direction, speed);
    fields.carName = carName;
    fields.carCode = carCode;
    return LayOutNew(fields);
}
