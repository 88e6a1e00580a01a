/*
 * Runs the export of PPR gaps to CSV on synthetic rides and checks what a user would see of it:
 * the files, the message boxes and the log. The fixture builds a ride in a temporary folder with
 * WriteRide, Export hands the ride files to ExportPprGapsForRa, and each test then reads the
 * results back. None of the rides has right gaps, so a ride that gets as far as its gaps also
 * raises one error box, which the expected box counts include. The box and log recorders must be
 * created before Export is called.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "admin/commands/RaGapExport.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/texttable/tests/CsvReader.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/signal/VZazor.h"
#include "uilib/common/VProgressWindow.h"
#include "uilib/common/tests/WxTestApp.h"

namespace fs = std::filesystem;
using csv_test::ReadCsv;
using csv_test::Rows;

namespace
{
class PprGapExport : public testing::Test
{
protected:
    void SetUp() override { EnsureWxStarted(); }

    // A test-kit ride (a frame every 0.2 m) with the system coordinate 50000 + frame, the session identifier and
    // the left PPR gaps (frame, mm, excluded); without right gaps.
    fs::path WriteRide(const std::string& name, const std::wstring& session,
                       const std::vector<VZazor>& leftGaps) const
    {
        // The step fixes the arithmetic of every expected row: metres are frame * 0.2, so frame 10
        // lies at 2 m and frame 30 at 6 m. The ride is written to disk first and then reopened,
        // because the identifiers, the coordinate and the gaps are added to an existing file.
        testkit::VSyntheticRide ride;
        ride.SetStep(0.2);
        const fs::path path = folder.Path() / name;
        ride.Write(path);
        VDataSet data;
        EXPECT_TRUE(data.Open(platform::ToWide(path), VFileOpenMode::ReadWrite));
        // The session text becomes the name of the CSV file, so two rides given the same session
        // aim at the same file.
        data.SetHeaderAddonIds(L"machine", session, session);
        data.MarkChanged(PRM_HEADER_ADDON);
        VUlongParameter& sys = data.GetUlongParameter(PRM_RA_SYSCOORD);
        // One value per frame; the offset of 50000 lets a test read the frame straight from the
        // first CSV column, as in 50618 for frame 618.
        sys.Create(data.GetFrameCount(), 0, 0);
        for (std::uint64_t i = 0; i < sys.GetCount(); ++i)
            sys.GetItem(i) = 50000 + static_cast<std::uint32_t>(i);
        data.MarkChanged(PRM_RA_SYSCOORD);
        VZazorList& gaps = data.GetZazorList(PRM_PPR_ZAZOR_LEFT);
        for (const VZazor& gap : leftGaps)
            gaps.Add(gap);
        // The list was filled in memory and not read from the file, so the flag is set by hand
        // before the save.
        gaps.loaded = true;
        data.MarkChanged(PRM_PPR_ZAZOR_LEFT);
        // EXPECT and not ASSERT, because the helper returns a value; a failed save is reported but
        // the test runs on with the ride as it is.
        EXPECT_TRUE(data.Save(L"")) << WStringToUtf8(data.GetLastError());
        return path;
    }

    // The default target folder does not exist beforehand; the export has to create it.
    void Export(const std::vector<fs::path>& rides) const { Export(rides, folder.Path() / "export"); }
    void Export(const std::vector<fs::path>& rides, const fs::path& target) const
    {
        std::vector<VFileName> files;
        for (const fs::path& ride : rides)
            files.emplace_back(platform::ToWide(ride));
        // The export takes the progress window by reference, so the pointer that owns it must
        // outlive the call below.
        std::unique_ptr<VProgressInterface> progress(
            CreateProgressWindow(2, L"Экспорт зазоров ППР в Радиоавионику", false));
        ExportPprGapsForRa(files, platform::ToWide(target), *progress, nullptr);
    }

    TempFolder folder;
};

// Frame 618 lies at 123.6 m of kilometre 100; frame 5000 at 1000 m, the start of kilometre 101.
TEST_F(PprGapExport, TheRowsOfTheGapsKeptForEvaluationGoIntoTheFileNamedByTheCleanedSessionId)
{
    // The gap at frame 700 is marked as excluded, so it gives no row and counts as skipped. The
    // other two show the rounding to whole millimetres: 12.6 becomes 13 and 7.4 becomes 7. The
    // characters '/', ':' and '*' of the session each turn into '_' in the file name.
    const fs::path ride =
        WriteRide("ride.c4f", L"2025/05:14*a", {VZazor(618, 12.6f, 0), VZazor(700, 30, 1), VZazor(5000, 7.4f, 0)});
    VModalDialogRecorder boxes;
    VLogCapture log;
    Export({ride});

    const fs::path csv = folder.Path() / "export" / "2025_05_14_a.csv";
    ASSERT_TRUE(fs::exists(csv));
    // 618 * 0.2 m = 123.6 m, split into kilometre 100, metre 123 and 600 mm.
    EXPECT_EQ(ReadCsv(csv.string(), ";"),
              (Rows{{"50618", "100", "123", "600", "0", "13"}, {"55000", "101", "0", "0", "0", "7"}}));
    // Binary mode keeps the line end as stored. The first row is 22 characters long and starts at
    // byte 0, so the file has neither a byte order mark nor a header line.
    std::ifstream in(csv, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(bytes.substr(0, 22), "50618;100;123;600;0;13");
    EXPECT_EQ(bytes.substr(22, 2), "\r\n");

    // The load error of the right gaps comes first and the summary second. The right gaps add
    // nothing to the total of 3, which is the left list alone.
    ASSERT_EQ(boxes.GetDialogs().size(), 2u);
    EXPECT_EQ(boxes.GetDialogs()[0].title, L"Ошибка C4F");
    EXPECT_EQ(boxes.GetDialogs()[0].message, L"Ошибка: не удалось правый зазор ППР из файла " + platform::ToWide(ride));
    EXPECT_EQ(boxes.GetDialogs()[1].title, L"Экспорт зазоров завершен с ошибками");
    EXPECT_EQ(boxes.GetDialogs()[1].message,
              L"Экспорт файла \"2025_05_14_a.csv\" завершен с ошибками.\n\nВсего зазоров: 3\nДобавлено: 2\n"
              L"Пропущено: 1\n\nПодробности см. в журнале ошибок");
    EXPECT_TRUE(log.Has(L"Экспорт файла \"2025_05_14_a.csv\" завершен с ошибками. (всего 3; доб 2; проп 1)"));
    // Nothing else, such as a temporary file, may stay beside the result.
    for (const auto& entry : fs::directory_iterator(folder.Path() / "export"))
        EXPECT_EQ(entry.path().filename(), "2025_05_14_a.csv");
}

// The rides that cannot be exported are named and counted in the closing line.
TEST_F(PprGapExport, ARideWithoutTheSystemCoordinateIsReportedAndTheNextRideWithTheSameSessionReplacesTheFile)
{
    const fs::path missing = folder.Path() / "missing.c4f";
    testkit::VSyntheticRide plain;
    const fs::path noSys = folder.Path() / "plain.c4f";
    plain.Write(noSys);
    // Both rides would write same.csv; only the row of the later one may remain, since the file is
    // replaced and not appended to.
    const fs::path first = WriteRide("first.c4f", L"same", {VZazor(10, 1, 0), VZazor(20, 2, 0)});
    const fs::path second = WriteRide("second.c4f", L"same", {VZazor(30, 3, 0)});
    VModalDialogRecorder boxes;
    VLogCapture log;
    Export({missing, noSys, first, second});
    // Only the rides without a file or a system coordinate count as failed; missing right gaps
    // raise a box but leave their rides out of this number.
    EXPECT_TRUE(log.Has(L"Экспорт зазоров ППР завершен. Не удалось обработать файлов: 2 (missing.c4f, plain.c4f)"));

    // The missing file's box, the plain ride's, then those of the missing right gaps of the other two.
    ASSERT_EQ(boxes.GetDialogs().size(), 4u);
    EXPECT_EQ(boxes.GetDialogs()[0].title, L"Ошибка");
    EXPECT_EQ(boxes.GetDialogs()[0].message, L"Ошибка: не удалось открыть файл проезда " + platform::ToWide(missing));
    EXPECT_EQ(boxes.GetDialogs()[1].title, L"Ошибка C4F");
    EXPECT_EQ(boxes.GetDialogs()[1].message,
              L"Ошибка: не удалось загрузить системную координату РА из файла " + platform::ToWide(noSys));
    EXPECT_EQ(ReadCsv((folder.Path() / "export" / "same.csv").string(), ";"),
              (Rows{{"50030", "100", "6", "0", "0", "3"}}));
}

TEST_F(PprGapExport, ACyrillicRideInACyrillicFolderGoesIntoTheFileOfItsCyrillicSessionInACyrillicFolder)
{
    // The ride folder, ride name, session and target folder all hold Cyrillic letters, so a path
    // squeezed through a code page without them would miss its file.
    fs::create_directory(folder.Path() / "Поездки 1");
    const fs::path ride =
        WriteRide("Поездки 1/Тележка 1_12345_1_поездка.c4f", L"Сеанс 1/поездка", {VZazor(618, 12.6f, 0)});
    VModalDialogRecorder boxes;
    const fs::path target = folder.Path() / "Зазоры для РА";
    Export({ride}, target);
    const fs::path csv = target / "Сеанс 1_поездка.csv";
    ASSERT_TRUE(fs::exists(csv));
    EXPECT_EQ(ReadCsv(csv.string(), ";"), (Rows{{"50618", "100", "123", "600", "0", "13"}}));
    EXPECT_EQ(std::distance(fs::directory_iterator(target), fs::directory_iterator()), 1);
}

// Gaps of the file that name no frame of the ride are logged and left out; the ride's other rows and the next ride
// are written.
TEST_F(PprGapExport, AGapOutsideTheRideIsLoggedAndSkippedAndTheExportGoesOn)
{
    // One index lies below the first frame and one far past the last; only frame 10, at 2 m, is
    // left to write.
    const fs::path first = WriteRide("first.c4f", L"one", {VZazor(-3, 5, 0), VZazor(10, 1, 0), VZazor(10000000, 4, 0)});
    const fs::path second = WriteRide("second.c4f", L"two", {VZazor(20, 2, 0)});
    VModalDialogRecorder boxes;
    VLogCapture log;
    Export({first, second});
    EXPECT_EQ(ReadCsv((folder.Path() / "export" / "one.csv").string(), ";"),
              (Rows{{"50010", "100", "2", "0", "0", "1"}}));
    EXPECT_EQ(ReadCsv((folder.Path() / "export" / "two.csv").string(), ";"),
              (Rows{{"50020", "100", "4", "0", "0", "2"}}));
    // Only the start is compared, because the frame count of the ride follows it.
    EXPECT_TRUE(log.HasStart(L"Неверный индекс кадра зазора: -3 (кадров в файле: "));
    EXPECT_TRUE(log.HasStart(L"Неверный индекс кадра зазора: 10000000 (кадров в файле: "));
    EXPECT_TRUE(log.Has(L"Экспорт файла \"one.csv\" завершен с ошибками. (всего 3; доб 1; проп 2)"));
    // Skipped gaps do not make a ride a failed one, so the closing line names no files.
    EXPECT_TRUE(log.Has(L"Экспорт зазоров ППР завершен"));
    // The boxes of the missing right gaps of both rides and the warning of the first.
    ASSERT_EQ(boxes.GetDialogs().size(), 3u);
    EXPECT_EQ(boxes.GetDialogs()[1].title, L"Экспорт зазоров завершен с ошибками");
}

// A CSV file that cannot be created ends the whole export: the later rides are not even opened.
TEST_F(PprGapExport, ACsvFileThatCannotBeCreatedEndsTheExport)
{
    // A plain file takes the name of the target folder, so neither the folder nor a CSV inside it
    // can be created.
    const fs::path blocked = folder.Write("export", "a file where the folder should be");
    const fs::path first = WriteRide("first.c4f", L"one", {VZazor(10, 1, 0)});
    const fs::path missing = folder.Path() / "missing.c4f";
    VModalDialogRecorder boxes;
    VLogCapture log;
    Export({first, missing}, blocked);
    EXPECT_TRUE(log.Has(L"Ошибка создания CSV файла " + platform::ToWide(blocked / "one.csv")));
    // Only the box of the right gaps of the first ride; none for the ride that is missing.
    ASSERT_EQ(boxes.GetDialogs().size(), 1u);
    EXPECT_EQ(boxes.GetDialogs()[0].message,
              L"Ошибка: не удалось правый зазор ППР из файла " + platform::ToWide(first));
    // The summary line of a ride is written only for a CSV that was made.
    EXPECT_FALSE(log.HasStart(L"Экспорт файла "));
}
} // namespace
