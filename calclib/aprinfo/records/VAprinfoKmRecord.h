#pragma once

// Kilometre and picket records: they tie the absolute coordinate (metres along the way) to the way
// coordinate (kilometre and metre) and divide every kilometre into pickets of 100 m.

#include "baselib/types/VWayCoord.h"
#include "calclib/aprinfo/records/VAprinfoObjectBasis.h"

#include <map>

// Descriptor of one picket for the kilometre tables. Its fields follow each other without gaps, so that its
// size field holds its own size, 52 (the inner section's holds 20).
#pragma pack(push, 4)
struct VPicketInfo
{
    static constexpr std::uint32_t StoredSize = 52;

    std::uint32_t size = StoredSize;
    std::int32_t km = 0;
    std::int32_t pk = 0;
    float len = 0;
    VWaySection section;
    double base = 0;
    double end = 0;
};
#pragma pack(pop)
static_assert(sizeof(VPicketInfo) == VPicketInfo::StoredSize);

class VAprinfoKmRecord;

class VAprinfoPkRecord : public VAprinfoBasicRecord
{
public:
    static constexpr std::uint32_t CLASS_ID = 0xABECBD18;
    VAPRINFO_RECORD_SLOTS

    template <class A, class S> static void Fields(A& a, S& s)
    {
        VAprinfoBasicRecord::Fields(a, s);
        a.Field(L"km", s.km);
        a.Field(L"pk", s.pk);
        a.Field(L"len", s.len);
    }

    // The picket's way coordinates are those that the kilometre gives its ends.
    VPicketInfo GetInfo(const VAprinfoKmRecord& kilometre) const;

    std::int32_t km = 0;
    std::int32_t pk = 0; // from 1
    float len = 0;       // metres, signed like the kilometre's length
    float start_m = 0;   // first metre of the picket within its kilometre; kept in memory only
};

// Which end of the kilometre stays where it is when its pickets come from a table of lengths.
enum class VKmAnchor
{
    AtBegin,
    AtEnd
};

class VAprinfoKmRecord : public VAprinfoBasicRecord
{
public:
    static constexpr std::uint32_t CLASS_ID = 0xABECBD19;
    // Written by older versions, without the first metre.
    static constexpr std::uint32_t OLD_CLASS_ID = 0xABECBD07;
    // Lengths and first metres come from files: no kilometre gets more pickets than one of 100 km would.
    static constexpr std::size_t MAX_PICKETS = 1000;
    VAPRINFO_RECORD_SLOTS
    bool IsValid() const override { return classId == CLASS_ID || classId == OLD_CLASS_ID; }

    template <class A, class S> static void Fields(A& a, S& s)
    {
        VAprinfoBasicRecord::Fields(a, s);
        a.Field(L"km", s.km);
        a.Field(L"len", s.len);
        if constexpr (A::ReadsBinary)
        {
            if (s.classId == OLD_CLASS_ID)
            {
                s.start_m = 0;
                return;
            }
        }
        a.Field(L"start_m", s.start_m);
        a.Field(L"pk", s.pk, VFieldForm::TagsOnly);
    }

    // Way coordinate of a point of this kilometre, clamped to its ends.
    VWayCoord GetWayCoord(double absCoord) const;
    // Absolute coordinate of a metre of this kilometre; clamped to base and end unless unclamped.
    enum class VClamp
    {
        Clamped,
        Unclamped
    };
    double GetAbsCoord(float metre, VClamp clamp = VClamp::Clamped) const;
    bool ContainsMetre(float metre) const;
    // Rebuilds the pickets from km, len, start_m and base on the 100 m grid; at most MAX_PICKETS, and none
    // for a length or first metre that is not a finite number.
    void BuildPickets();
    // Builds the pickets from whole-metre lengths by picket number; sets start_m, len and one end.
    void BuildPicketsFromLengths(const std::map<std::int32_t, std::int32_t>& lengths, std::int32_t direction,
                                 VKmAnchor anchor);
    // One descriptor per picket of non-zero length.
    std::vector<VPicketInfo> GetPicketInfos() const;
    // |len| 1000 from metre 0 with the ten standard pickets in the direction of the kilometre.
    bool IsStandard() const;
    // The tag form carries no usable pickets: they are derived again after reading.
    void CompleteAfterTagRead() { BuildPickets(); }

    std::int32_t km = 0;
    float len = 0;     // metres; negative when the metres fall as the absolute coordinate grows
    float start_m = 0; // first metre of the kilometre
    std::vector<VAprinfoPkRecord> pk;
};
