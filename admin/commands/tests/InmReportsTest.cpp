// The measurement file reports: the information page, the CSV table written in blocks of 1024 frames with its
// progress messages and log line, a failed conversion that keeps an old table, and the menu commands with their
// dialogs.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include <wx/filedlg.h>
#include <wx/gauge.h>
#include <wx/stattext.h>

#include "admin/commands/InmReports.h"
#include "baselib/folders/tests/FileBytes.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/tagtree/HtmlPage.h"
#include "c4flib/InmDump.h"
#include "c4flib/LittleEndian.h"
#include "c4flib/VInmFrame.h"
#include "uilib/common/VProgressWindow.h"
#include "uilib/common/tests/WxTestApp.h"

namespace fs = std::filesystem;

namespace
{
// Records the range, the positions and the messages in call order, so a test can compare whole
// sequences. The first argument of these calls is dropped, and a run on this class is not
// cancelled; a test that needs a cancel overrides Update and IsCancelled.
class VMessages : public VProgressInterface
{
public:
    void SetRange(unsigned, unsigned maximum) override { range = maximum; }
    void SetPosition(unsigned, unsigned value) override { positions.push_back(value); }
    void Step(unsigned) override {}
    void SetMessage(unsigned, const std::wstring& text) override { messages.push_back(WStringToUtf8(text)); }
    void SetTitle(const std::wstring&) override {}
    bool IsCancelled() override { return false; }
    void Update() override {}

    unsigned range = 0;
    std::vector<unsigned> positions;
    std::vector<std::string> messages;
};

// Frames of version 9 whose coordinate is their index, and the bytes of a partial frame after them.
fs::path WriteInm(const TempFolder& folder, const std::string& name, std::uint64_t frames, std::size_t partial = 0)
{
    // The buffer starts as zeros, so a field that is not stored below reads as zero. A partial of
    // 100 after 2500 frames gives 2500 * InmFrame::Size + 100 bytes.
    std::string bytes(frames * InmFrame::Size + partial, '\0');
    for (std::uint64_t i = 0; i < frames; ++i)
    {
        // Frame i gets the coordinate i + 1: frame 0 has 1 and frame 2499 has 2500. That is why
        // the LineStart calls below pass two different numbers.
        le::Store<double>(bytes.data() + i * InmFrame::Size + InmFrame::AbsCoord, static_cast<double>(i + 1));
        le::Store<std::uint16_t>(bytes.data() + i * InmFrame::Size + InmFrame::Version, 9);
    }
    return folder.Write(name, bytes);
}

// Counts line feeds, so CR LF counts once and a last line without an ending is not counted.
std::size_t CountLines(const std::string& text)
{
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// The start of a frame's line, its index and its coordinate, in the user's regional settings, which the table's
// numbers follow (a Russian session writes "2 499; 2 500,000000; ").
std::string LineStart(std::uint64_t index, double coordinate)
{
    std::wostringstream out;
    // The locale has to be set before the first insertion, as it decides the digit grouping of the
    // index as well as the decimal separator. The text is built wide and converted at the end,
    // since a separator may lie outside ASCII.
    out.imbue(GetUserNumberLocale());
    out << index << L"; " << std::fixed << std::setprecision(6) << coordinate << L"; ";
    return WStringToUtf8(out.str());
}
} // namespace

// The message is a pure function of its four numbers here, so exact texts can be compared without
// running a conversion.
TEST(InmCsvProgressMessage, ShowsTheFramesThePercentageTheTimeAndLaterTheRate)
{
    struct Case
    {
        std::uint64_t done, total;
        std::int64_t elapsed;
        std::uint64_t bytes;
        std::string text;
    };
    // 1024 of 2500 is 40.96%. The rate is bytes over seconds in units of 1024 bytes: 8 << 20 bytes
    // in 8 seconds are 8192 KB / 8 = 1024. At 5 seconds there is no rate yet although bytes are
    // given, and at 0 seconds there is nothing to divide by.
    const std::vector<Case> cases = {
        {0, 2500, 0, 0, "Запись 0 из 2500 :: 0.00% :: 0 сек"},
        {1024, 2500, 5, 1 << 20, "Запись 1024 из 2500 :: 40.96% :: 5 сек"},
        {2048, 2500, 8, 8 << 20, "Запись 2048 из 2500 :: 81.92% :: 8 сек :: 1024 КБ/сек"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WStringToUtf8(InmCsvProgressMessage(c.done, c.total, c.elapsed, c.bytes)), c.text);
}

// 2500 frames make two full blocks of 1024 and a last one of 452, so both the full and the short
// block are covered.
TEST(InmToCsv, WritesOneLineAFrameInBlocksOf1024AndLogsTheRun)
{
    TempFolder folder;
    // The trailing partial frame is ignored.
    const fs::path inm = WriteInm(folder, "ride.inm", 2500, 100);
    const fs::path csv = folder.Path() / "ride.inm.csv";
    VMessages progress;
    VLogCapture log;
    ASSERT_EQ(ConvertInmToCsv(platform::ToWide(inm), platform::ToWide(csv), &progress), 2500u);
    EXPECT_EQ(progress.range, 2500u);
    // The position is set to 0 at the start and then to the frames done after each block: 1024,
    // 2048 and 2500.
    EXPECT_EQ(progress.positions, (std::vector<unsigned>{0, 1024, 2048, 2500}));
    // The message before the first block and one after each block, its frames and percentage up to the time.
    const std::vector<std::string> starts = {"Запись 0 из 2500 :: 0.00%", "Запись 0 из 2500 :: 0.00%",
                                             "Запись 1024 из 2500 :: 40.96%", "Запись 2048 из 2500 :: 81.92%"};
    // The closing message is the one beyond the list. The messages run one block behind the
    // positions: the one that follows the second block still says 1024, the count before that
    // block, which is why the text for 0 frames comes twice.
    ASSERT_EQ(progress.messages.size(), starts.size() + 1);
    // The elapsed time differs from run to run, so the comparison ends with the four characters of
    // the separator before it.
    for (std::size_t i = 0; i < starts.size(); ++i)
        EXPECT_EQ(progress.messages[i].substr(0, starts[i].size() + 4), starts[i] + " :: ");
    EXPECT_EQ(progress.messages.back(), "Завершение записи");

    // The writer ends its lines with CR LF.
    std::string text = ReadFileBytes(csv);
    // The table opens with the three bytes of the UTF-8 byte order mark; the offsets below start
    // at 3 for that reason.
    ASSERT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");
    // This has to be counted before the CRs are erased. After that the text can be compared with
    // strings that end their lines with a bare LF.
    EXPECT_EQ(CountLines(text), static_cast<std::size_t>(std::count(text.begin(), text.end(), '\r')));
    std::erase(text, '\r');
    // The header of the frames' version, then one line a frame in frame order.
    const std::string header = WStringToUtf8(MakeInmCsvHeader(9));
    EXPECT_EQ(text.substr(3, header.size()), header);
    EXPECT_EQ(CountLines(text), 2501u);
    // The header text includes its line ending, so the first frame's line begins right after it.
    EXPECT_EQ(text.substr(3 + header.size(), LineStart(0, 1).size()), LineStart(0, 1));
    // The leading line feed ties the match to the start of a line; without it the digits could
    // also match inside a longer number.
    EXPECT_NE(text.rfind("\n" + LineStart(2499, 2500)), std::string::npos);
    // The line goes on with the duration, which varies, so just its start is compared.
    EXPECT_TRUE(log.HasStart(L"Экспорт измерений в файл " + platform::ToWide(csv) + L" (2500 записей) занял "));
}

// A file of no frames is a success that returns 0 and writes the header line, while a file that is
// not there throws. Both calls also run without a progress object.
TEST(InmToCsv, AnEmptyFileGivesTheHeaderAndAMissingOneKeepsAnOldTable)
{
    TempFolder folder;
    const fs::path empty = WriteInm(folder, "empty.inm", 0);
    const fs::path csv = folder.Path() / "out.csv";
    VLogCapture log;
    EXPECT_EQ(ConvertInmToCsv(platform::ToWide(empty), platform::ToWide(csv), nullptr), 0u);
    const std::string header = ReadFileBytes(csv);
    EXPECT_EQ(CountLines(header), 1u);
    EXPECT_TRUE(log.HasStart(L"Экспорт измерений в файл " + platform::ToWide(csv) + L" (0 записей)"));

    // The first conversion logged the very line whose absence is checked below, so the log must be
    // emptied here.
    log.Reset();
    EXPECT_THROW(ConvertInmToCsv(platform::ToWide(folder.Path() / "missing.inm"), platform::ToWide(csv), nullptr),
                 VException);
    // The header written by the first conversion plays the old table: the failed one must leave it
    // byte for byte.
    EXPECT_EQ(ReadFileBytes(csv), header);
    EXPECT_FALSE(log.HasStart(L"Экспорт измерений"));
    // The two entries are empty.inm and out.csv. A temporary file left by the failed conversion
    // would make it three.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 2);
}

// The program asked to end (the window cancelled) while the table is written: the conversion stops at the window's
// next look, after the block it wrote, and says so; the table written before stays as it was and nothing is left
// beside it.
TEST(InmToCsv, TheProgramsEndStopsTheConversionAndKeepsTheOldTable)
{
    TempFolder folder;
    const fs::path inm = WriteInm(folder, "ride.inm", 5000);
    const fs::path csv = folder.Path() / "ride.inm.csv";
    const std::string old = ReadFileBytes(folder.Write("ride.inm.csv", "old table\n"));
    // Turns cancelled with its first Update, so the conversion gets through its start and meets
    // the cancel at its first look. A cancel that was set from the beginning would not show that
    // work stops in the middle.
    struct VEnding : VMessages
    {
        void Update() override { ++looks; }
        bool IsCancelled() override { return looks > 0; }
        int looks = 0;
    } progress;
    VLogCapture log;
    try
    {
        ConvertInmToCsv(platform::ToWide(inm), platform::ToWide(csv), &progress);
        ADD_FAILURE() << "the conversion went through";
    }
    catch (const VException& error)
    {
        // rfind with position 0 tests for a start, so the error may carry further text after the
        // stop message.
        EXPECT_EQ(error.GetFullText().rfind(InmToCsvStoppedText, 0), 0u) << WStringToUtf8(error.GetFullText());
    }
    EXPECT_EQ(progress.looks, 1);
    // 5000 frames would take five blocks. The cancel is noticed before the position moves on to
    // 1024, so the starting 0 stays alone.
    EXPECT_EQ(progress.positions, (std::vector<unsigned>{0})) << "no block after the look that saw the end";
    EXPECT_EQ(ReadFileBytes(csv), old);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 2);
    EXPECT_FALSE(log.HasStart(L"Экспорт измерений"));
}

TEST(InmInfoPage, HoldsTheInformationTableOfTheFileInAPage)
{
    TempFolder folder;
    // The ampersand in the name makes the escaped title differ from the plain path, so a page that
    // skipped the escaping would fail the title check.
    const fs::path inm = WriteInm(folder, "a&b.inm", 3);
    const std::string page = MakeInmInfoPage(platform::ToWide(inm));
    EXPECT_NE(page.find("<title>" + WStringToUtf8(HtmlEscape(platform::ToWide(inm)))), std::string::npos);
    EXPECT_NE(page.find("<table><tbody>\n"), std::string::npos);
    EXPECT_NE(page.find("Всего кадров в файле </th><td>3</td></tr>"), std::string::npos) << page;
    EXPECT_NE(page.find("</tbody></table>\n</body>"), std::string::npos);
}

class InmCommands : public testing::Test
{
protected:
    // wxWidgets has to be running before a command can create its dialogs.
    void SetUp() override { EnsureWxStarted(); }

    // The command with its open dialog answered by the input and its save dialog by the output; the dialogs shown.
    std::vector<VShownDialog> Run(const std::function<bool()>& command, const fs::path& input, const fs::path& output,
                                  bool& written)
    {
        // The recorder must be in place before the command runs, because its handler answers the
        // modal dialogs, which would otherwise wait for a user.
        VModalDialogRecorder dialogs(
            [&](wxDialog* shown)
            {
                auto* chooser = dynamic_cast<wxFileDialog*>(shown);
                // A dialog that is not a file chooser, such as the error box, is just dismissed
                // with OK.
                if (chooser == nullptr)
                    return int(wxID_OK);
                const bool opening = (chooser->GetWindowStyle() & wxFD_OPEN) != 0;
                // The proposed name has to be read before SetPath, which replaces it with the
                // test's own path.
                proposed.push_back(chooser->GetFilename().utf8_string());
                chooser->SetPath(platform::ToWide(opening ? input : output));
                return int(wxID_OK);
            });
        written = command();
        return dialogs.GetDialogs();
    }

    TempFolder folder;
    // Grows by one name for each file dialog over all runs of a test, so the tests read the last
    // entry, which is the save dialog's.
    std::vector<std::string> proposed;
};

TEST_F(InmCommands, TheInformationCommandSavesThePageAndOpensIt)
{
    const fs::path inm = WriteInm(folder, "x.inm", 2);
    const fs::path page = folder.Path() / "x.inm.html";
    bool written = false;
    // The opener is a command line whose %f stands for the saved page. Here it creates a marker
    // file beside the page, which proves that the opener ran and with which path.
    const auto shown = Run([] { return InmInfoCommand(nullptr, L"touch \"%f.opened\""); }, inm, page, written);
    ASSERT_TRUE(written);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].title.utf8_string(), "Открыть");
    EXPECT_EQ(shown[1].title.utf8_string(), "Сохранить отчет...");
    EXPECT_EQ(proposed.back(), "x.inm.html");
    EXPECT_EQ(ReadFileBytes(page), MakeInmInfoPage(platform::ToWide(inm)));
    // The marker may appear after the command has returned, so events are pumped until it is
    // there.
    EXPECT_TRUE(PumpEventsUntil([&] { return fs::exists(folder.Path() / "x.inm.html.opened"); }));

    // A page that cannot be written: the box, nothing opened.
    const fs::path unwritable = folder.Path() / "no such folder" / "p.html";
    const auto failed = Run([] { return InmInfoCommand(nullptr, L"touch \"%f.opened\""); }, inm, unwritable, written);
    EXPECT_FALSE(written);
    // The failed run shows the open dialog, the save dialog and then the error box, hence index 2.
    ASSERT_EQ(failed.size(), 3u);
    EXPECT_EQ(failed[2].title.utf8_string(), "Ошибка");
    // The box's line, then the reason.
    const std::string message = failed[2].message.utf8_string();
    EXPECT_TRUE(message.starts_with("Не удалось сохранить файл: " + unwritable.string() + "\n")) << message;
    // The parent folder does not exist, so the system's reason is that of ENOENT, in the wording
    // strerror gives.
    EXPECT_NE(message.find(std::strerror(ENOENT)), std::string::npos) << message;
}

// 1030 frames are one full block and six more, so the table crosses a block border; with the
// header it has 1031 lines.
TEST_F(InmCommands, TheConversionCommandWritesTheTableUnderItsProgressWindow)
{
    const fs::path inm = WriteInm(folder, "y.inm", 1030);
    const fs::path csv = folder.Path() / "y.inm.csv";
    bool written = false;
    const auto shown = Run([] { return InmToCsvCommand(nullptr); }, inm, csv, written);
    ASSERT_TRUE(written);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].title.utf8_string(), "Сохранить файл CSV...");
    EXPECT_EQ(proposed.back(), "y.inm.csv");
    EXPECT_EQ(CountLines(ReadFileBytes(csv)), 1031u);
}

TEST_F(InmCommands, BothCommandsWriteUnderTheNamesOfACyrillicRideInACyrillicFolder)
{
    const fs::path rides = folder.Path() / "Поездки 1";
    // WriteInm below writes into this folder by a relative name, so it must exist first.
    fs::create_directory(rides);
    const fs::path inm = WriteInm(folder, "Поездки 1/Тележка 1_12345_1_поездка.inm", 3);
    const fs::path page = rides / "Тележка 1_12345_1_поездка.inm.html";
    bool written = false;
    Run([] { return InmInfoCommand(nullptr, L"touch \"%f.opened\""); }, inm, page, written);
    ASSERT_TRUE(written);
    EXPECT_EQ(proposed.back(), "Тележка 1_12345_1_поездка.inm.html");
    const std::string text = ReadFileBytes(page);
    EXPECT_NE(text.find("<title>" + WStringToUtf8(HtmlEscape(platform::ToWide(inm)))), std::string::npos);
    EXPECT_NE(text.find("Всего кадров в файле </th><td>3</td></tr>"), std::string::npos);
    EXPECT_TRUE(PumpEventsUntil([&] { return fs::exists(rides / "Тележка 1_12345_1_поездка.inm.html.opened"); }));

    const fs::path csv = rides / "Тележка 1_12345_1_поездка.inm.csv";
    Run([] { return InmToCsvCommand(nullptr); }, inm, csv, written);
    ASSERT_TRUE(written);
    EXPECT_EQ(proposed.back(), "Тележка 1_12345_1_поездка.inm.csv");
    const std::string table = ReadFileBytes(csv);
    EXPECT_EQ(CountLines(table), 4u);
    EXPECT_NE(table.rfind("\n" + LineStart(2, 3)), std::string::npos);
    // The four are the ride, the page, the opener's marker and the table. The wait for the marker
    // above keeps this count from depending on how fast the opener was.
    EXPECT_EQ(std::distance(fs::directory_iterator(rides), fs::directory_iterator()), 4);
}
