#pragma once

// The EKASUI line classes (CLASS_LINE.xml) into APR_LINECLASS, sections of a way itself (no period), run by the
// entity frame: the way resolved (made where the driver can) once per run, the line class (CLASS, else CLASS_NOM,
// 1 to 5) and the special-line group (one letter of GROUP_CODE) coded, 0 with a note when missing or invalid.
// A full import replaces the rows of its ways.

#include "brenk/ekasui/EkasuiEntityImport.h"
#include "brenk/ekasui/EkasuiImporters.h"

const VEkasuiEntity& LineClassEntity();

// The driver's record, on line 25 of the entity list.
extern const VEkasuiImporter LineClassImporter;
