#pragma once

// The loaders of the GORS conversion, one per kind of track object, each taking one way (its GORS way id, the
// PUTGL_ID of kv_putgl.xml, and its way key) from its export files into its tables (VGorsExportLoader.h).

#include <string>

class VGorsExportLoader;

// kv_ups.xml into APR_CHAM_JOINT.
void LoadChamJoints(VGorsExportLoader& loader, const std::wstring& gorsWayId, const std::wstring& wayKey);
// kv_ku.xml into APR_CHECK_SECTIONS.
void LoadCheckSections(VGorsExportLoader& loader, const std::wstring& gorsWayId, const std::wstring& wayKey);
// kv_gb.xml into APR_CROSSTIE: GOD "1" is the sleeper type "ЖБ (до 96)", any other "ЖБ".
void LoadCrossties(VGorsExportLoader& loader, const std::wstring& gorsWayId, const std::wstring& wayKey);
// kv_p_kriv.xml into APR_ZLINE_PLAN, then kv_u_kriv.xml into APR_ZLINE_LEVEL, under one APR_ZLINE_PERIOD period;
// a missing file is an error line. A plan file without rows leaves both tables as they are.
void LoadCurves(VGorsExportLoader& loader, const std::wstring& gorsWayId, const std::wstring& wayKey);
// kv_most.xml: bridges into BLD_BRIDGE_SECTION and level crossings into APR_CROSSINGS as their middle points with
// their lengths, tunnels into BLD_TUNNEL_SECTION as sections. A bridge or crossing whose start or end is no whole
// number is an error line and passed over.
void LoadBridgesAndTunnels(VGorsExportLoader& loader, const std::wstring& gorsWayId, const std::wstring& wayKey);
// kv_kmnest.xml (non-standard kilometres with their lengths) and kv_nesykm.xml (missing kilometres, length 0) into
// TPL_NST_KM. When kv_nesykm.xml is missing or has no rows, that is an error line, the stored missing kilometres
// stay and the non-standard ones are loaded.
void LoadKilometres(VGorsExportLoader& loader, const std::wstring& gorsWayId, const std::wstring& wayKey);
// kv_ril.xml into APR_STRAIGHT_SIDE with the side -1 (the left rail is the rich thread).
void LoadLeftRichThread(VGorsExportLoader& loader, const std::wstring& gorsWayId, const std::wstring& wayKey);
