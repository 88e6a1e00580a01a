#pragma once

// An insert of a row of the row writer that reads back the id the database gave the new row (RETURNING id).

#include "calclib/dbwriter/VTableWriterFrame.h"

#include <cstdint>
#include <optional>

// The id of the new row (InsertReturningId through the frame). A failed statement, or a row without an id, throws
// VTableWriterFailure with the frame's error text. Texts of the row are cut to their columns first.
std::optional<std::int64_t> InsertRowReturningId(VTableWriterFrame& frame, VDbRowWriter& row);
