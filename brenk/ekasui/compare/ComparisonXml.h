#pragma once

// The differences of a comparison as the XML text that the stylesheet ekasui_comparison.xsl turns into the result
// page: result/kms, one napr element per direction and way ("24801-2"), one km element per pair with the database
// side's c_start_m, c_end_m, c_len and the EKASUI side's e_start_m, e_end_m, e_len (empty for an absent side or a
// null length). No difference gives the empty text, without even a declaration.

#include "brenk/ekasui/compare/VNstKmDifferences.h"

#include <string>

std::wstring WriteComparisonXml(const VNstKmDifferences& differences);
