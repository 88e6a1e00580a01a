#pragma once

// The records of the coordinate server's wire protocol: the requests of the on-board systems that ask where the
// car was at an odometer (DPP) count, and the two answer formats, the old one of 313 bytes ("CXANSWER") and the
// new one of 1024 bytes ("CXANSWRX"). Little-endian, packed; texts in CP1251, cut to their field less one byte
// and zero-terminated, the rest of every record zero.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "baselib/version/WorkstationId.h"

class VAprinfo;
class VPositionAnalyser;

inline constexpr std::size_t CoordSignatureSize = 8;
inline constexpr std::size_t OldCoordAnswerSize = 313;
inline constexpr std::size_t NewCoordAnswerSize = 1024;
using VOldCoordAnswer = std::array<std::uint8_t, OldCoordAnswerSize>;
using VNewCoordAnswer = std::array<std::uint8_t, NewCoordAnswerSize>;

// Offsets of the fields that the server reads or replaces in a ready-made answer.
inline constexpr std::size_t CoordAnswerDppOffset = 8;
inline constexpr std::size_t NewAnswerCarNameOffset = 445;
inline constexpr std::size_t NewAnswerCarCodeOffset = 477;
inline constexpr std::size_t NewAnswerCarTextSize = 32;

enum class VCoordRequestKind
{
    Old,      // "CXQUESTI": DPP
    New,      // "CXQUESTJ": DPP, offset
    Selected, // "CXQUEST2": DPP, offset, format selector, 44 bytes not read
};

struct VCoordRequest
{
    VCoordRequestKind kind = VCoordRequestKind::Old;
    std::int32_t dpp = 0;
    // Metres added to the computed coordinate.
    float offset = 0;
    std::int32_t selector = 0;

    // The new format for "CXQUESTJ" and for "CXQUEST2" with a selector above 0.
    bool WantsNewFormat() const;
};

// The request kind of an 8-byte signature; none for any other signature.
std::optional<VCoordRequestKind> ParseCoordSignature(const std::uint8_t* signature);
// The bytes of the request body that follow the signature: 4, 8 or 56.
std::size_t CoordRequestBodySize(VCoordRequestKind kind);
// The request of its kind from a body of CoordRequestBodySize bytes.
VCoordRequest ParseCoordRequest(VCoordRequestKind kind, const std::uint8_t* body);
// Signature and body, as a client sends them.
std::string EncodeCoordRequest(const VCoordRequest& request);

// The values an answer built on request takes besides the a-priori data.
struct VCoordPlace
{
    std::uint32_t dpp = 0;
    // Absolute coordinate, m.
    double coordinate = 0;
    // Ride time, seconds.
    std::int64_t rideTime = 0;
    // +1 or -1.
    std::int32_t direction = 0;
};

// The car and the identifiers of the new format.
struct VCoordCarIds
{
    std::wstring carName;
    std::wstring carCode;
    VClientInfo client;
};

// Answers built on request from the a-priori data at the coordinate, the stage named in the place's direction as
// the published answers name it; the fields of the published answers only
// (speed, satellite position and time, PPR codes) stay 0. The new format carries the workstation identifier and
// the fragment identifier (sessionId) of the client.
VOldCoordAnswer MakeCoordAnswer(const VCoordPlace& place, const VAprinfo& aprinfo);
VNewCoordAnswer MakeCoordAnswerX(const VCoordPlace& place, const VAprinfo& aprinfo, const VCoordCarIds& ids);

// The error answers: "CXANSWER" in both formats, data flag 0, and in the direction-name field "NO DPP" when
// only the DPP line is unusable, "NO APRINFO" when only the a-priori data is missing, "NO DPP|NO APRINFO" when
// both are, "NO DATA" when the place could not be computed from them.
VOldCoordAnswer MakeCoordErrorAnswer(std::uint32_t dpp, bool pairUsable, bool aprinfoLoaded);
VNewCoordAnswer MakeCoordErrorAnswerX(std::uint32_t dpp, bool pairUsable, bool aprinfoLoaded);

// The published answers of the ride control, once per frame record: the analyser's current record (its DPP,
// corrected coordinate, way coordinate, satellite values and PPR codes) with its texts of the place, the ride
// time, direction and speed (km/h) given, the car from the detection options VPS and VPS_EKASUI and the
// workstation and session (rideId) identifiers of the analyser's client record.
VOldCoordAnswer MakePublishedCoordAnswer(const VPositionAnalyser& analyser, const VAprinfo& aprinfo,
                                         std::int64_t rideTime, std::int32_t direction, float speed);
VNewCoordAnswer MakePublishedCoordAnswerX(const VPositionAnalyser& analyser, const VAprinfo& aprinfo,
                                          std::int64_t rideTime, std::int32_t direction, float speed,
                                          const std::wstring& carName, const std::wstring& carCode);

// A text field of an answer: CP1251, cut to size - 1 bytes, the rest zero.
void PutCoordText(std::uint8_t* field, std::size_t size, const std::wstring& text);
