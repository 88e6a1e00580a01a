/*
 * Ties the names of each export kind to the loader function that reads it, in one fixed list.
 */
#include "brenk/gors/GorsExportKinds.h"

#include "brenk/gors/GorsExportLoaders.h"

const std::vector<VGorsExportKind>& GorsExportKinds()
{
    // Built on the first call, with initialisation that is safe between threads, and kept until
    // the program ends, so callers may hold the reference.
    static const std::vector<VGorsExportKind> kinds{
        {L"Нестандартные километры", L"Checked_KM", L"Километры", LoadKilometres},
        {L"Кривые", L"Checked_Curves", L"Кривые", LoadCurves},
        {L"Тип шпал", L"Check_Crosstie", L"Тип шпал", LoadCrossties},
        {L"Контрольные участки", L"Check_CheckSections", L"Контрольные участки", LoadCheckSections},
        {L"Уравнительные приборы", L"Check_ChamJoints", L"Уравнительные приборы", LoadChamJoints},
        {L"Мосты, туннели, переезды", L"Check_ISSO", L"Мосты и туннели", LoadBridgesAndTunnels},
        {L"Участки с левой рихтовочной нитью", L"Check_LSide", L"Левая рихтовочная нить", LoadLeftRichThread},
    };
    return kinds;
}
