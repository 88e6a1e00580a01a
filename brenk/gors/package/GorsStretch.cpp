/*
 * Compares stretches of a way given by kilometre and metre. Before is the one basic comparison;
 * the others put the ends in order first, so a stretch may be given from either end. Touching ends
 * count for Meet and Within but not for Overlap.
 */
#include "brenk/gors/package/GorsStretch.h"

// Metres decide only within one kilometre, so 1 km 1200 m is before 2 km 0 m.
bool Before(std::int32_t km, double m, std::int32_t otherKm, double otherM)
{
    return km < otherKm || (km == otherKm && m < otherM);
}

VGorsStretch Ordered(const VGorsStretch& at)
{
    return Before(at.endKm, at.endM, at.startKm, at.startM) ? VGorsStretch{at.endKm, at.endM, at.startKm, at.startM}
                                                            : at;
}

bool Meet(const VGorsStretch& one, const VGorsStretch& other)
{
    const VGorsStretch a = Ordered(one);
    const VGorsStretch b = Ordered(other);
    return !Before(a.endKm, a.endM, b.startKm, b.startM) && !Before(b.endKm, b.endM, a.startKm, a.startM);
}

bool Overlap(const VGorsStretch& one, const VGorsStretch& other)
{
    const VGorsStretch a = Ordered(one);
    const VGorsStretch b = Ordered(other);
    return Before(a.startKm, a.startM, b.endKm, b.endM) && Before(b.startKm, b.startM, a.endKm, a.endM);
}

bool IsPoint(const VGorsStretch& at)
{
    return at.startKm == at.endKm && at.startM == at.endM;
}

// A point cannot overlap an equal point, as Overlap is strict, so points are tested with Meet. Two
// longer stretches that only touch do not replace each other.
bool Replaces(const VGorsStretch& one, const VGorsStretch& other)
{
    return IsPoint(one) || IsPoint(other) ? Meet(one, other) : Overlap(one, other);
}

bool Within(const VGorsStretch& inner, const VGorsStretch& outer)
{
    const VGorsStretch a = Ordered(inner);
    const VGorsStretch b = Ordered(outer);
    return !Before(a.startKm, a.startM, b.startKm, b.startM) && !Before(b.endKm, b.endM, a.endKm, a.endM);
}

// Cuts the refused stretch to the stored one and asks whether the accepted one covers that part.
// Refused 1-3 km and stored 2-5 km share 2-3 km: accepted 2-4 km gives false.
bool LeftBare(const VGorsStretch& refused, const VGorsStretch& stored, const VGorsStretch& accepted)
{
    if (!Replaces(refused, stored))
        return false;
    const VGorsStretch a = Ordered(refused);
    const VGorsStretch b = Ordered(stored);
    VGorsStretch shared = a;
    if (Before(a.startKm, a.startM, b.startKm, b.startM))
    {
        shared.startKm = b.startKm;
        shared.startM = b.startM;
    }
    if (Before(b.endKm, b.endM, a.endKm, a.endM))
    {
        shared.endKm = b.endKm;
        shared.endM = b.endM;
    }
    return !Within(shared, accepted);
}

// Gives no, one or two pieces. The accepted stretch must meet the stored one, since its ends are
// used uncut.
std::vector<VGorsStretch> LeftOf(const VGorsStretch& stored, const VGorsStretch& accepted)
{
    const VGorsStretch s = Ordered(stored);
    const VGorsStretch a = Ordered(accepted);
    std::vector<VGorsStretch> left;
    if (Before(s.startKm, s.startM, a.startKm, a.startM))
        left.push_back({s.startKm, s.startM, a.startKm, a.startM});
    if (Before(a.endKm, a.endM, s.endKm, s.endM))
        left.push_back({a.endKm, a.endM, s.endKm, s.endM});
    return left;
}
