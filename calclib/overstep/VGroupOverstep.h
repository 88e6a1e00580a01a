#pragma once

// Oversteps made of other oversteps: groups of pits, riches or distortions within a short stretch, and
// combinations of a rich with a pit or with a distortion at nearly the same place. They carry no value and no
// degree of their own and matter only through their speed restriction; they keep their members alive.

#include <cstdint>
#include <deque>
#include <string>

#include "calclib/overstep/VBasicOverstep.h"

inline constexpr std::uint32_t PIT_GROUP8_TYPE = 87;                   // "8Пр"
inline constexpr std::uint32_t PIT_GROUP_TYPE = 74;                    // "3Пр"
inline constexpr std::uint32_t DISTORTION_GROUP_TYPE = 12;             // "3П"
inline constexpr std::uint32_t RICH_GROUP_TYPE = 37;                   // "3Р"
inline constexpr std::uint32_t RICH_OTHER_RAIL_GROUP_TYPE = 38;        // "3Рнр"
inline constexpr std::uint32_t RICH_OR_DISTORTION_GROUP_TYPE = 86;     // "3РП"
inline constexpr std::uint32_t RICH_AND_PIT_TYPE = 17;                 // "Р+Пр"
inline constexpr std::uint32_t OTHER_RICH_AND_PIT_TYPE = 10012;        // "Рнр+Пр"
inline constexpr std::uint32_t RICH_AND_DISTORTION_TYPE = 18;          // "Р+П"
inline constexpr std::uint32_t OTHER_RICH_AND_DISTORTION_TYPE = 10011; // "Рнр+П"

using VOverstepMembers = std::deque<VBasicOverstepPtr>;

// Families by type code (the low 16 bits of the kind).
bool IsPitType(int type);
bool IsRichType(int type);
bool IsDistortionType(int type);

// The member is of degree 3 or 4 at the speeds by the condition of its own family (pit, rich or distortion);
// an overstep of any other family never is.
bool IsSevereAtSpeeds(const VBasicOverstep& member, const VSpeeds& speeds);
// The same with the rich condition whatever the member's family.
bool IsSevereRichAtSpeeds(const VBasicOverstep& member, const VSpeeds& speeds);


// What the groups share: the members in track order, the position from the first and the last member, no value
// or length texts, the closing comment of the members' metres.
class VMemberGroupOverstep : public VBasicOverstep
{
public:
    int GetGroup() const override;
    int GetPenalty() const override;
    std::wstring GetValueText() const override;
    std::wstring GetLengthText() const override;

    const VOverstepMembers& GetMembers() const { return members; }

protected:
    // Needs at least one member.
    VMemberGroupOverstep(VOverstepMembers members, std::uint32_t kind, const VOverstepSituation& situation);
    // "[first-last]" of the metres of the first and the last member's way coordinates.
    void AddClosingComment();
    // The empty-train cap and the comment "прж".
    void CapEmptyTrains();
    // For each member in order: while the greatest speed is above 15 and the member is of degree 3 or 4 at the
    // restriction, a step down.
    template <class Severe> void StepDownForEachMember(Severe severe);

    VOverstepMembers members;
};

// Eight pits within 100 m where the empty-train rule holds.
class V8PitGroupOverstep : public VMemberGroupOverstep
{
public:
    V8PitGroupOverstep(const VOverstepMembers& members, const VOverstepSituation& situation);
};

class VPitGroupOverstep : public VMemberGroupOverstep
{
public:
    VPitGroupOverstep(const VOverstepMembers& members, const VOverstepSituation& situation);
    // The two sequences, each in track order, merged by the members' coordinates; on equal coordinates the
    // first sequence's member comes first.
    VPitGroupOverstep(const VOverstepMembers& first, const VOverstepMembers& second,
                      const VOverstepSituation& situation);

private:
    void Restrict();
};

class VDistortionGroupOverstep : public VMemberGroupOverstep
{
public:
    VDistortionGroupOverstep(const VOverstepMembers& members, const VOverstepSituation& situation);
};

// The side of the group is its first member's; the record's own side stays 0.
class VRichGroupOverstep : public VMemberGroupOverstep
{
public:
    VRichGroupOverstep(const VOverstepMembers& members, const VOverstepSituation& situation);

    std::int32_t GetGroupSide() const { return groupSide; }

private:
    std::int32_t groupSide = 0;
};

class VRichOrDistortionGroupOverstep : public VMemberGroupOverstep
{
public:
    VRichOrDistortionGroupOverstep(const VOverstepMembers& members, const VOverstepSituation& situation);
};

// A rich together with a pit or a distortion: the position from the rich member to the other one.
class VMemberPairOverstep : public VBasicOverstep
{
public:
    int GetGroup() const override;
    int GetPenalty() const override;
    std::wstring GetValueText() const override;
    std::wstring GetLengthText() const override;

    const VBasicOverstepPtr& GetRich() const { return rich; }
    const VBasicOverstepPtr& GetOther() const { return other; }

protected:
    VMemberPairOverstep(VBasicOverstepPtr rich, VBasicOverstepPtr other, std::uint32_t kind,
                        const VOverstepSituation& situation);
    // ЦП-617: while the greatest speed is above 15 and either member is of degree 3 or 4, a step down.
    void StepDownWhileSevere();
    void AddClosingComment();

    VBasicOverstepPtr rich;
    VBasicOverstepPtr other;
};

class VRichAndPitCombination : public VMemberPairOverstep
{
public:
    // a and b in either order: the rich member is a when both are riches, else b; the pit likewise.
    VRichAndPitCombination(const VBasicOverstepPtr& a, const VBasicOverstepPtr& b, const VOverstepSituation& situation);
};

class VRichAndDistortionCombination : public VMemberPairOverstep
{
public:
    VRichAndDistortionCombination(const VBasicOverstepPtr& a, const VBasicOverstepPtr& b,
                                  const VOverstepSituation& situation);
};
