#pragma once

// The hand corrections of one ride file: the fault marks of a gap or rail-length list in the gap dialog, and the
// corrections of the stored oversteps (decoding version 3) in the overstep dialog. Each owns its data set for the
// length of the call; a file is written only when its dialog was confirmed with a change.

#include <boost/shared_ptr.hpp>

#include "baselib/folders/VFileName.h"

class VIBDatabase;
class wxWindow;

// Loads the ride's gap and rail-length lists under a progress window, lets the user choose one that holds records
// and opens the gap dialog on it; a confirmed change is saved with the corrupt flags. The a-priori data come from
// the database (the file's own without a connection or when the database has none). True when the choice was
// confirmed, whether or not the list then changed; errors are shown in boxes over the parent.
bool LoadRideDataWithProgress(wxWindow* parent, const VFileName& file, const boost::shared_ptr<VIBDatabase>& database);

// Opens the overstep dialog on the ride, which saves the corrected oversteps with one history line per correction
// when it is confirmed. True when it was confirmed with changes.
bool ApplyOverstepCorrections(wxWindow* parent, const VFileName& file);
