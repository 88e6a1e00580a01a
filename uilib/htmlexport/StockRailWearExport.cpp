// The side wear of the stock rails of the ride's switches: the page or the CSV table that the switch list writes
// itself, and in developer mode a card picture of every measured switch.

#include <filesystem>

#include "baselib/folders/VFileName.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/progress/VProgressInterface.h"
#include "baselib/settings/DeveloperSettings.h"
#include "baselib/strlib/Strings.h"
#include "c4flib/VBaseDataFile.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "grlib/drawing/VDrawing.h"
#include "grlib/elements/VSwitchCard.h"
#include "uilib/htmlexport/VHtmlExport.h"
#include "uilib/htmlexport/WearExport.h"

namespace
{
// Selector of the page; every other selector gives the CSV table.
constexpr int PAGE_SELECTOR = 2;
// The bar runs over the five steps of the export.
constexpr unsigned STEP_COUNT = 5;
constexpr double CARD_WIDTH = 600;
constexpr double CARD_HEIGHT = 300;

void ShowStep(VHtmlExport& statement, const std::wstring& message, unsigned position)
{
    statement.SetMessage(message);
    if (VProgressInterface* window = statement.GetProgress())
        window->SetPosition(0, position);
}

// The pictures are not referenced by the statement, so a card that cannot be saved is left out unreported.
void SaveSwitchCards(const std::shared_ptr<VDataSet>& data, const VFileName& report)
{
    const std::filesystem::path folder(platform::ToPath(report.GetFullNameWithoutExtension() + L"_images"));
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const VSwitchWearList& list = data->GetSwitchWearList();
    for (std::uint64_t i = 0; i < list.GetCount(); ++i)
    {
        if (list.GetItem(i).GetCount() == 0)
            continue;
        VSwitchCard card(data, i);
        card.Draw(CARD_WIDTH, CARD_HEIGHT);
        card.Save((folder / (std::to_string(i) + ".png")).string(), SAVE_PNG);
    }
}
} // namespace

std::wstring ExportStockRailWearHtml(int selector, const VFileName& ride, const VFileName& report,
                                     const boost::shared_ptr<VIBDatabase>& database)
{
    VHtmlExport statement(L"Экспорт измерений износа рамного рельса", 1, L"Загрузка измерений");
    if (VProgressInterface* window = statement.GetProgress())
        window->SetRange(0, STEP_COUNT);
    if (!statement.Open(ride))
        return L"Не доступен локальный файл";
    VDataSet& data = statement.GetData();
    for (const std::int32_t code : {PRM_ABS_COORD, PRM_PPR_IZN_INT_LEFT, PRM_PPR_IZN_INT_RIGHT, PRM_OP_MARKS})
    {
        if (!data.Load(code))
            return L"Не удалось загрузить данные из файла";
    }

    ShowStep(statement, L"Загрузка априорной информации", 1);
    if (!statement.LoadAprinfo(VAprinfoSource::DatabaseOnly, database))
        return statement.GetResult();

    ShowStep(statement, L"Загрузка износа рамного рельса", 2);
    if (!statement.LoadRequired(PRM_RAIL_SWITCHES, L""))
        return statement.GetResult();

    ShowStep(statement, L"Экспорт отчета", 3);
    const VSwitchWearList& list = data.GetSwitchWearList();
    const std::wstring path = report.GetFullName();
    std::wstring refusal;
    const bool saved = selector == PAGE_SELECTOR
                           ? list.SwitchWearReportHtml(path, data.GetAprinfo(), ride.GetName(), &refusal)
                           : list.SwitchWearTableCsv(path, data.GetAprinfo(), ride.GetName(), &refusal);
    if (!saved)
        return MakeSaveErrorText(path) + L"\n" + refusal;
    if (DEVELOPER_MODE::Instance().GetValue())
        SaveSwitchCards(statement.GetDataPtr(), report);

    ShowStep(statement, L"Завершение работы", 4);
    return L"";
}
