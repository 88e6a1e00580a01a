/*
 * Ties each kind of track object to its label, its key, its progress text and the function that
 * loads it for one way. A new kind needs an entry here and a loader of the same signature declared
 * in one of the loader headers.
 */
#include "brenk/gors/export/GorsExportKinds.h"

#include "brenk/gors/export/GorsExportLoaders.h"
#include "brenk/gors/export/GorsExportSectionLoaders.h"
#include "brenk/gors/export/GorsExportSwitchLoaders.h"

const std::vector<VGorsExportKind>& GorsExportKinds()
{
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid. Both Check_ and Checked_ occur as key prefixes, so a key has to be copied exactly.
    static const std::vector<VGorsExportKind> kinds{
        {L"Нестандартные километры", L"Checked_KM", L"Километры", LoadKilometres},
        {L"Стрелки", L"Checked_Switches", L"Стрелки", LoadSwitches},
        {L"Кривые", L"Checked_Curves", L"Кривые", LoadCurves},
        {L"Скорости", L"Check_Speeds", L"Скорости", LoadSpeeds},
        {L"Тип шпал", L"Check_Crosstie", L"Тип шпал", LoadCrossties},
        {L"Контрольные участки", L"Check_CheckSections", L"Контрольные участки", LoadCheckSections},
        {L"Уравнительные приборы", L"Check_ChamJoints", L"Уравнительные приборы", LoadChamJoints},
        {L"Границы станций", L"Check_Stations", L"Границы станций", LoadStationSections},
        {L"Участки обкатки", L"Check_TestRuns", L"Участки обкатки", LoadTestRuns},
        {L"Мосты, туннели, переезды", L"Check_ISSO", L"Мосты и туннели", LoadBridgesAndTunnels},
        {L"Нормы ШК", L"Check_NormaWidth", L"Нормы ШК", LoadNormaWidth},
        {L"Нормы возвышения", L"Check_NormaLevel", L"Нормы возвышения", LoadNormaLevel},
        {L"Участки с левой рихтовочной нитью", L"Check_LSide", L"Левая рихтовочная нить", LoadLeftRichThread},
    };
    return kinds;
}
