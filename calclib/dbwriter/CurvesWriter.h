#pragma once

// The curves of one ride in the database: main-way curves (kind 0) and model curves (kind 2) of a main-way ride,
// the curves of a station-way ride (kind 1). The previous curves of the kind are cleared, the plan elements and
// every curve of the marking with all its rows are written, then (kind 0) the transition speeds, and the curve
// counters of msr_trail are set (kinds 0 and 2).

#include "calclib/dbwriter/VTableWriterFrame.h"

// crvOptics: 1 with wear data (main-way and station-way curves), 0 without (model curves); for kind 0 also the
// crv_optics column of msr_trail. Empty on success, OperationCanceledMarker on cancel, else the error text. When
// curves were left out for want of their plan element and the others written, the notice naming them
// (MakeWrittenWithNotice).
std::wstring WriteCurvesToDatabase(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                   std::shared_ptr<VDataSet> ride, std::int64_t trailId, VProgressInterface* progress,
                                   std::int32_t kind, std::uint8_t crvOptics);

// The main-way writer's steps "curves" and "model curves".
std::wstring WriteMainWayCurvesToDatabase(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                          std::shared_ptr<VDataSet> ride, std::int64_t trailId,
                                          VProgressInterface* progress);
std::wstring WriteModelCurvesToDatabase(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                        std::shared_ptr<VDataSet> ride, std::int64_t trailId,
                                        VProgressInterface* progress);
