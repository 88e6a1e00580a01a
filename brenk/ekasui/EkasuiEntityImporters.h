#pragma once

// The EKASUI entity importers that the frame runs whole, each its settings: bolt-hole diameters (NAKL.xml, every
// TYPE but "2"), expansion devices (UPSEXT.xml), sleeper types (GB.xml), insulated joints (ISO.xml), sections with
// the left alignment rail (LRR.xml) and continuous welded track (NAKL.xml, TYPE "2", one row per rail side).

#include "brenk/ekasui/EkasuiEntityImport.h"
#include "brenk/ekasui/EkasuiImporters.h"

// The pieces that entity settings are written with.
// A required whole number of the attribute, rejected with the label.
VPassportColumn Number(std::string column, std::wstring attribute, std::wstring label);
// A column of the same value in every row.
VPassportColumn Constant(std::string column, std::int64_t value);
// The bounds of a section of a way: BEGIN_KM, BEGIN_M, END_KM and END_M into start_km, start_m, end_km and end_m.
std::vector<VPassportColumn> Section();
// The frame's settings that follow from the file's entity name ("NAKL": NAKL.xml, NAKL_result, nakl, NAKLID,
// "NAKL: "), with the bounds of a section (BEGIN_KM ... END_M) as its columns and its position.
VEkasuiEntity Entity(const std::wstring& name, std::string table);
// The mode and count lines' heads and the period (or way) failure texts.
void Texts(VEkasuiEntity& entity, std::wstring caption, std::wstring countNoun, std::wstring periodHead,
           std::wstring periodTail);
// The absence of the entity's file from a package folder, as the frame's opening tells it.
std::function<std::optional<std::wstring>(const std::wstring& folder)>
EntityFileMissing(const VEkasuiEntity& (*entity)());
// The driver's record of an importer that the frame runs whole: its slot, name, texts ("Импорт " + what) and the
// frame over the worker's transaction.
VEkasuiImporter EntityImporter(std::size_t slot, std::wstring name, const VEkasuiEntity& (*entity)(),
                               const std::wstring& what);

const VEkasuiEntity& BoltslotEntity();
const VEkasuiEntity& ChamferedJointEntity();
const VEkasuiEntity& CrosstieEntity();
const VEkasuiEntity& InsulatedJointEntity();
const VEkasuiEntity& LeftSideEntity();
const VEkasuiEntity& LongRailEntity();

// The records of the driver, one per importer above, on their lines of the entity list (EkasuiImporters()).
extern const VEkasuiImporter BoltslotImporter;
extern const VEkasuiImporter ChamferedJointImporter;
extern const VEkasuiImporter CrosstieImporter;
extern const VEkasuiImporter InsulatedJointImporter;
extern const VEkasuiImporter LeftSideImporter;
extern const VEkasuiImporter LongRailImporter;
