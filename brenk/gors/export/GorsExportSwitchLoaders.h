#pragma once

// The loaders of the GORS conversion for the switches and the station boundaries of a way (the family of
// GorsExportLoaders.h). A row that cannot be taken keeps the stored rows of its place (a switch's kilometre and
// metre, a station's section): a bad value in the export deletes nothing.

#include <string>

class VGorsExportLoader;

// kv_str.xml into TPL_SWITCH: H_ID_OTB 2 is the side -1, 3 is 1, any other whole number 0; H_ID_POSH 2 is the
// direction 1, any other -1; the frog mark of TYPE ("Гр.пути" is "Обрыв") by ENU_CROSS_MARK.MARK, and the point
// object type of number 100. A switch whose side or direction code is missing or no whole number is passed over
// with a line.
void LoadSwitches(VGorsExportLoader& loader, const std::wstring& gorsWayId, const std::wstring& wayKey);
// The stations of the way in kv_stankm.xml with their names from kv_stan.xml into TPL_STATION_SECTION, each from
// the first to the last switch of the station in kv_str.xml (of any way), its axis from kv_stankm.xml. The station
// is the one of its name on the way's direction (that has a section on a way of the direction), or else the only
// one of its name.
void LoadStationSections(VGorsExportLoader& loader, const std::wstring& gorsWayId, const std::wstring& wayKey);
