/*
 * Checks what a situation does with reports that arrive during a ride, and the text files it
 * writes from them. Joint reports go into a list for each side and may shift a passport joint,
 * which then adds a message. Switch reports are attached to the passport's switches and appear as
 * rows in a CSV file, while the markers log is written from the a-priori data alone. The written
 * files are compared byte by byte, and targets that cannot be written are tried too.
 */
#include "baselib/platform/WidePaths.h"
#include "calclib/situation/VSituation.h"

#include "SituationTestSupport.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/strlib/Strings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace
{

VSituation WithJoints(const std::vector<double>& coords)
{
    VAprinfo aprinfo = BarePassport();
    // Cleared first, so that the joints are exactly the given ones and keep their order.
    aprinfo.insJointList.Clear();
    for (double coord : coords)
    {
        VAprinfoBasicLabel label;
        label.coord = coord;
        aprinfo.insJointList.Add(label);
    }
    return VSituation::Build(aprinfo);
}

std::string ReadFile(const std::filesystem::path& path)
{
    // Binary mode keeps the line ends and the byte-order mark as they were written. A file that
    // cannot be opened reads as an empty string.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

const std::string CSV_HEADER = "Номер, Тип, Координата по БПД (км:м), Координата (км:м), Коррекция (м)\n";

} // namespace

TEST(SituationJoints, AJointMovesOnceToAReportBetween1And6MetresAway)
{
    InstallDefaultDetectOptions();
    VSituation situation = WithJoints({1000, 2000});
    // Both reports miss the window: 0.5 m is too near to the joint at 1000 and 6.5 m too far from
    // the one at 2000.
    situation.DescribeJointPosition(1000.5, -1);
    situation.DescribeJointPosition(2006.5, 1);
    EXPECT_EQ(0u, situation.GetJointMessageCount());
    EXPECT_EQ(1000, situation.GetInsulatedJoints()[0].coord);

    situation.DescribeJointPosition(1004, 1);
    ASSERT_EQ(1u, situation.GetJointMessageCount());
    // The joint takes over the reported coordinate, and the message gives the signed shift, 1004 -
    // 1000 = 4.
    EXPECT_EQ(1004, situation.GetJointMessage(0).coord);
    EXPECT_EQ(L"Положение изостыка (4 м)", situation.GetJointMessage(0).text);
    EXPECT_EQ(1004, situation.GetInsulatedJoints()[0].coord);
    // The moved joint stays where it is.
    situation.DescribeJointPosition(1001, -1);
    // The report at 1001 is 3 m from the joint's new place and so within the window, yet a joint
    // moves only once.
    EXPECT_EQ(1u, situation.GetJointMessageCount());
    EXPECT_EQ(1004, situation.GetInsulatedJoints()[0].coord);

    situation.DescribeJointPosition(1997, -1);
    ASSERT_EQ(2u, situation.GetJointMessageCount());
    EXPECT_EQ(L"Положение изостыка (-3 м)", situation.GetJointMessage(1).text);
    // There are two messages, so index 2 is the first one past the end.
    EXPECT_THROW(situation.GetJointMessage(2), std::exception);

    // Reports are kept whether or not they moved a joint, apart for each side and in order of
    // arrival: 2006.5 stands before 1004.
    EXPECT_EQ((std::deque<double>{1000.5, 1001, 1997}), situation.GetJointDetections(-1));
    EXPECT_EQ((std::deque<double>{2006.5, 1004}), situation.GetJointDetections(1));
    // The joints now stand at 1004 and 1997. The two flags close the range at its start and open
    // it at its end, which leaves out the second joint; without flags both ends belong to it.
    EXPECT_EQ(1u, situation.GetJointsInRange(zel::interval<double>(1004, 1997, true, false)).size());
    EXPECT_EQ(2u, situation.GetJointsInRange(zel::interval<double>(1004, 1997)).size());
}

TEST(SituationJoints, TheSwitchCsvListsTheMeasuredSwitches)
{
    InstallDefaultDetectOptions();
    TempFolder folder;
    VSituation situation = VSituation::Build(StandardPassport());
    situation.SetOutputBaseName(L"ride");
    const std::wstring path = situation.GetSwitchesCsvPath(StringToWString(folder.Path().string()));
    EXPECT_EQ(folder.Path() / "ride_switches.csv", platform::ToPath(path));
    ASSERT_TRUE(situation.WriteSwitchesCsv(path));
    // A switch with no measured position gets no row, so only the header and the closing empty
    // line remain.
    EXPECT_EQ(CSV_HEADER + "\n", ReadFile(WStringToString(path)));

    // The switch at 8200 m (km 108, metre 100, km 104 being 1100 m long) measured 2.4 m further on.
    situation.AddSwitchPosition({SWITCH_POINT_KIND, 8202.4, 0, 0});
    ASSERT_TRUE(situation.WriteSwitchesCsv(path));
    // Both places are given in whole metres from the start of km 108 at 8100 m, and so is the
    // correction: 2.4 m appears as 2.00. The single header shows that the second call replaced the
    // file's contents.
    EXPECT_EQ(CSV_HEADER + "3, 1/11, 108:100, 108:102, 2.00\n\n", ReadFile(WStringToString(path)));
}

TEST(SituationJoints, ASwitchCsvThatCannotBeWrittenIsAFailure)
{
    InstallDefaultDetectOptions();
    TempFolder folder;
    // Must exist before the call whose error message it is to catch.
    VLogCapture log;
    const VSituation situation = VSituation::Build(StandardPassport());
    // The folder "missing" is never created, so the file cannot be opened.
    const std::wstring path = StringToWString((folder.Path() / "missing" / "ride_switches.csv").string());
    EXPECT_FALSE(situation.WriteSwitchesCsv(path));
    EXPECT_FALSE(log.Texts(LogLevelError).empty());
}

TEST(SituationJoints, TheSwitchCsvNameKeepsTheOutputBaseNameInsideTheFolder)
{
    VSituation situation;
    // The names try forward slashes, backslashes and a lone "..", and none of them may lead out of
    // the given folder. Only the path is computed; nothing is written.
    for (const std::wstring& name : {std::wstring(L"../../etc/ride"), std::wstring(L"a\\..\\b"), std::wstring(L"..")})
    {
        situation.SetOutputBaseName(name);
        const std::filesystem::path path(platform::ToPath(situation.GetSwitchesCsvPath(L"/tmp/out")));
        EXPECT_EQ(std::filesystem::path("/tmp/out"), path.parent_path());
        EXPECT_EQ(std::string::npos, path.filename().string().find(".."));
    }
}

// The passport's markers, an empty line, the reference rides' markers, an empty line; UTF-8 with a byte-order mark.
TEST(SituationJoints, TheAprioriMarkersLogListsBothMarkerLists)
{
    InstallDefaultDetectOptions();
    TempFolder folder;
    VAprinfo aprinfo = BarePassport();
    // The type selects the words in the log: 1 gives the kilometre post and 5 the RFID tag. The
    // source does not appear in the output.
    const auto marker = [](std::int32_t type, double x, std::int64_t id, const wchar_t* source)
    {
        VWayMarker m;
        m.type = type;
        m.abscoord = x;
        m.id = id;
        m.timestamp = VDateTime(2025, 5, 14, 9, 30, 5, 0);
        m.source = source;
        return m;
    };
    aprinfo.markers_passport.Add(marker(1, 1000, 2, L"паспорт"));
    // The id is printed in hexadecimal and the coordinate in whole metres, so 1500.4 becomes 1500.
    aprinfo.markers_passport.Add(marker(5, 1500.4, 0x2a, L"паспорт"));
    aprinfo.markers.Add(marker(1, 2001, 3, L"факт"));
    const VSituation situation = VSituation::Build(aprinfo);
    const std::filesystem::path path = folder.Path() / "ride_apr_markers.log";
    situation.WriteAprMarkersLog(StringToWString(path.string()));
    const std::string expected =
        "\xEF\xBB\xBF" + WStringToUtf8(L"км столб 0x2 с координатой 1000 м 14.05.2025 09:30:05\r\n"
                                       L"Метка RFID 0x2a с координатой 1500 м 14.05.2025 09:30:05\r\n"
                                       L"\r\n"
                                       L"км столб 0x3 с координатой 2001 м 14.05.2025 09:30:05\r\n"
                                       L"\r\n");
    EXPECT_EQ(ReadFile(path), expected);
    // A folder that is not there: nothing written, nothing raised.
    EXPECT_NO_THROW(situation.WriteAprMarkersLog(StringToWString((folder.Path() / "missing" / "a.log").string())));
    // The log must not create the folder on its own.
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "missing"));
}
