/*
 * Generates the tag slots of the listed record classes; the VAprinfoObjectBasis versions ignore
 * their arguments and return false.
 */
#include "calclib/aprinfo/records/VAprinfoRecordClasses.h"
#include "calclib/aprinfo/records/VAprinfoTagArchives.h"

bool VAprinfoObjectBasis::WriteTags(VTagTree&, const std::wstring&, std::uint64_t) const
{
    return false;
}
bool VAprinfoObjectBasis::ReadTags(const VTagTree&, const std::wstring&, std::uint64_t)
{
    return false;
}

VAPRINFO_FOR_EACH_RECORD_CLASS(VAPRINFO_DEFINE_TAG_SLOTS)
