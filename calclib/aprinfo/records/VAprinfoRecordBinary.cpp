/*
 * Defines the binary slots of each listed record class through one macro expansion.
 */
#include "calclib/aprinfo/records/VAprinfoBinaryArchives.h"
#include "calclib/aprinfo/records/VAprinfoRecordClasses.h"

VAPRINFO_FOR_EACH_RECORD_CLASS(VAPRINFO_DEFINE_BINARY_SLOTS)
