/*
 * Gathers the record classes into one macro that applies another macro to each class name in turn,
 * so a source can produce definitions for all of them without spelling them out. The includes
 * bring in the complete classes, which a source needs before it can define their members. The
 * binary source passes VAPRINFO_DEFINE_BINARY_SLOTS and the tag source VAPRINFO_DEFINE_TAG_SLOTS,
 * so both storage forms cover the same classes. Including the header generates nothing by itself;
 * definitions appear only where the list is expanded, and each kind of slot is expanded in a
 * single source so that it is defined once.
 */
#pragma once

// Every concrete record class, for the sources that define the generated slots of all of them.

#include "calclib/aprinfo/records/VAprinfoCurves.h"
#include "calclib/aprinfo/records/VAprinfoKmRecord.h"
#include "calclib/aprinfo/records/VAprinfoRecords.h"

// X is a macro that takes one class name. The entries follow each other without a separator, so X
// has to bring any semicolon or braces its expansion needs. A new class that uses
// VAPRINFO_RECORD_SLOTS needs an entry here, or its slots stay declared but undefined. This
// applies even to a class without a CLASS_ID of its own: VAprinfoSpalaRecord and
// VAprinfoChamJointRecord inherit 0xABECBD03 from VAprinfoIndexRecord and are still listed. Every
// line but the last ends in a backslash, so an entry appended at the end needs one added to the
// line before it.
#define VAPRINFO_FOR_EACH_RECORD_CLASS(X)                                                                              \
    X(VAprinfoBasicRecord)                                                                                             \
    X(VAprinfoBasicLabel)                                                                                              \
    X(VAprinfoObjectRecord)                                                                                            \
    X(VAprinfoKmRecord)                                                                                                \
    X(VAprinfoPkRecord)                                                                                                \
    X(VAprinfoSpeedRecord)                                                                                             \
    X(VAprinfoTempSpeedRecord)                                                                                         \
    X(VAprinfoDistRecord)                                                                                              \
    X(VAprinfoDivisionRecord)                                                                                          \
    X(VAprinfoIndexRecord)                                                                                             \
    X(VAprinfoSpalaRecord)                                                                                             \
    X(VAprinfoChamJointRecord)                                                                                         \
    X(VAprinfoIndexDescrRecord)                                                                                        \
    X(VAprinfoRailRecord)                                                                                              \
    X(VAprinfoObjectDescrRecord)                                                                                       \
    X(VAprinfoSwitchRecord)                                                                                            \
    X(VAprinfoPntRecord)                                                                                               \
    X(VAprinfoZLRecord)                                                                                                \
    X(VAprinfoWidthRecord)                                                                                             \
    X(VAprinfoTrafficRecord)                                                                                           \
    X(VAprinfoLineClassRecord)                                                                                         \
    X(VAprinfoRepairRecord)                                                                                            \
    X(VAprinfoTestrunRecord)                                                                                           \
    X(VAprinfoCheckSectionRecord)                                                                                      \
    X(VAprinfoControlAreaRecord)                                                                                       \
    X(VAprinfoWobLabel)                                                                                                \
    X(VAprinfoWobRecord)                                                                                               \
    X(VAprinfoCrvLabel)                                                                                                \
    X(VAprinfoProfLabel)                                                                                               \
    X(VAprinfoCrossing)                                                                                                \
    X(VAprinfoRFID)                                                                                                    \
    X(VAprinfoGNSSLabel)                                                                                               \
    X(VAprinfoPlanRadius)                                                                                              \
    X(VAprinfoLevelRadius)                                                                                             \
    X(VAprinfoBaseCurve)                                                                                               \
    X(VAprinfoPlanCurve)                                                                                               \
    X(VAprinfoLevelCurve)
