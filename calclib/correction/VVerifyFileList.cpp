/*
 * Builds the phasing tests of one ride and passes calls on to them. Load takes the ride, checks
 * it, derives the texts on orientation, direction and date, and creates the tests, which share the
 * ride's data set with this list. CalculatePending, SaveCSV and the caller then work through the
 * VVerifyFile interface, while a correction made by one test reaches the others through the ride's
 * change flags, which MarkChanged turns into pending tests. Load has to come first, since Save
 * uses the data set without checking it.
 */
#include "calclib/correction/VVerifyFileList.h"

#include <boost/format.hpp>

#include <locale>
#include <stdexcept>

#include "baselib/progress/ProgramEndOfRun.h"
#include "baselib/progress/VProgressInterface.h"
#include "baselib/strlib/Strings.h"
#include "baselib/texttable/VExportImportTextFile.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/correction/VVerifyParameter.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetSources.h"
#include "calclib/options/VDetectOptions.h"

namespace
{
void Message(VProgressInterface* sink, const std::wstring& text)
{
    if (sink != nullptr)
    {
        sink->SetMessage(0, text);
        sink->Update();
    }
}

// The plan channel that PLAN_TRUSTED_DATA names; the curvature for any other value.
std::int32_t PlanReferenceCode()
{
    const std::wstring& value = VDetectOptions::Instance().GetVar(L"PLAN_TRUSTED_DATA").GetValue();
    if (value == L"уровень")
        return PRM_LEVEL;
    if (value == L"рихтовка левая")
        return PRM_RICH_LEFT;
    if (value == L"рихтовка правая")
        return PRM_RICH_RIGHT;
    return PRM_CURV;
}

void Fail(const std::wstring& text)
{
    throw std::runtime_error(WStringToUtf8(text));
}
} // namespace

// The old tests are dropped before the first check, so a Load that throws leaves an empty list and
// not the tests of the previous ride.
void VVerifyFileList::Load(std::shared_ptr<VDataSet> ride, VProgressInterface* sink)
{
    Message(sink, L"Загрузка данных");
    dataSet = std::move(ride);
    tests.clear();
    if (!dataSet || !dataSet->IsOpen())
        Fail(L"Не загружен файл.");
    // The orientation is read from the first speed value: a ride without one cannot be judged.
    if (!dataSet->Load(PRM_SPEED) || dataSet->GetParameter(PRM_SPEED).GetCount() == 0)
        Fail(L"В файле отсутствует параметр: " + GetParameterDisplayName(PRM_SPEED));
    orientationText = dataSet->GetParameter(PRM_SPEED).GetItem(0) > 0 ? L"к.в." : L"к.н.";
    // The cast makes the direction a signed byte: a value of 255 becomes -1 and reads as backward,
    // as does 0.
    directionText = static_cast<std::int8_t>(dataSet->GetMoveDirection()) > 0 ? L"вперёд" : L"назад";
    const VDateTime date = dataSet->GetRideDate();
    // The classic locale keeps digit grouping out of the year, and the widths pad with zeros:
    // 2024, 3, 7 gives "2024-03-07".
    dateText = boost::str(boost::wformat(L"%04i-%02i-%02i", std::locale::classic()) % date.year % date.month % date.day);
    // The results are not looked at, because a missing channel does not stop the ride: each test
    // loads its own channels again and takes the status NotLoaded by itself.
    for (std::int32_t code : {PRM_WIDTH, PRM_WIDTH_FRONT, PRM_WIDTH_BACK, PRM_PPR_WIDTH, PRM_CURV, PRM_KURS,
                              PRM_RICH_LEFT, PRM_RICH_RIGHT, PRM_HISTORY})
        dataSet->Load(code);
    AddGroup({PRM_WIDTH, PRM_WIDTH_FRONT, PRM_WIDTH_BACK, PRM_PPR_WIDTH}, GetWidthSourceCode(*dataSet), sink);
    AddGroup({PRM_LEVEL, PRM_CURV, PRM_RICH_LEFT, PRM_RICH_RIGHT}, PlanReferenceCode(), sink);
    Message(sink, L"Завершение оценки");
}

// Tests are appended in the order of the codes, which is also the order of rows and columns in the
// reports. With PRM_CURV as the reference, the plan group yields PRM_LEVEL, PRM_RICH_LEFT and
// PRM_RICH_RIGHT.
void VVerifyFileList::AddGroup(const std::vector<std::int32_t>& codes, std::int32_t reference,
                               VProgressInterface* sink)
{
    for (std::int32_t code : codes)
    {
        if (code == reference)
            continue;
        // The message goes out first because constructing the test already loads its channels.
        Message(sink, boost::str(boost::wformat(L"Оценка сфазированности %1% относительно %2%") %
                                 GetParameterDisplayName(code) % GetParameterDisplayName(reference)));
        tests.push_back(std::make_shared<VVerifyParameter>(code, reference, dataSet, 0));
    }
}

void VVerifyFileList::CalculatePending(VProgressInterface* sink, bool full)
{
    for (const std::shared_ptr<VVerifyFile>& test : tests)
    {
        // Its window's cancel may be the user's; the program's end reaches it through the window's events.
        if (sink != nullptr && ProgramEnds(*sink))
            return;
        // After a primary check a VVerifyParameter normally stays pending, so a later call with
        // full set still calculates it.
        if (test->IsPending())
            test->Calculate(sink, full);
    }
}

void VVerifyFileList::MarkChanged()
{
    for (const std::shared_ptr<VVerifyFile>& test : tests)
        if (test->IsChanged())
            test->SetPending();
}

bool VVerifyFileList::SaveCSV(const std::wstring& fileName, std::wstring* refusal) const
{
    VExportImportTextFile table(fileName, VTextTableKind::ColumnText, L"Оценка качества");
    table.SetHeader({L"Название теста", L"Результат", L"Комментарий"});
    for (const std::shared_ptr<VVerifyFile>& test : tests)
    {
        const VVerifyStatus status = test->GetResult().status;
        // GetComment quotes the correlations of the full calculation; a test that did not load or
        // had just the primary check has none to show, so its cell stays empty.
        const bool commented = status != VVerifyStatus::NotLoaded && status != VVerifyStatus::PrimaryOnly;
        table.AddRow({test->GetTitle(), VerifyStatusText(status), commented ? test->GetComment() : std::wstring()});
    }
    return table.Write(refusal);
}

bool VVerifyFileList::Save()
{
    // A ride that was not written stays open, so that the save can be tried again.
    if (!dataSet->Save(L""))
        return false;
    if (dataSet->IsOpen())
        dataSet->CloseFile();
    return true;
}
