// The unsound files at the first-run database's place: what a killed creation left, a user's database the engine
// cannot open whole, and two starts that meet on such a file. The file is set aside, never removed, the box and the
// log name it and where it went, and the start opens a sound database made anew.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "baselib/log/tests/VLogCapture.h"
#include "baselib/folders/tests/TemporaryScratch.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/time/tests/WaitFor.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/database/DatabaseOpening.h"
#include "uilib/database/FirstRunSetAside.h"
#include "uilib/database/tests/DatabaseOpeningTestSupport.h"

namespace fs = std::filesystem;

namespace
{
// What a cut-off creation left at the first-run database's place, in a new home of the test's own: the home, the
// database's folder, the file and what the file holds.
struct VHalfMadeFirstRun
{
    fs::path home;
    fs::path data;
    fs::path file;
    std::string remains;
};

VHalfMadeFirstRun LeaveHalfMadeFirstRun(const std::string& stem)
{
    const fs::path home = TemporaryScratchOf(stem);
    const VHalfMadeFirstRun place{home, home / "Vornek3" / "data", home / "Vornek3" / "data" / "vornek3.fdb",
                                  std::string(8192, 'x')};
    fs::create_directories(place.data);
    std::ofstream(place.file, std::ios::binary) << place.remains;
    return place;
}

// One box was shown, the warning of a first-run file set aside, and it names the file and where it went.
bool TellsSetAside(const VModalDialogRecorder& boxes, const fs::path& file, const fs::path& aside)
{
    if (!Check(boxes.GetDialogs().size() == 1, std::to_string(boxes.GetDialogs().size()) + " boxes"))
        return false;
    const VShownDialog& box = boxes.GetDialogs().front();
    const std::wstring message = box.message.ToStdWstring();
    return Check(box.title == L"База данных первого запуска отложена", box.title.utf8_string()) &&
           Check((box.style & wxICON_WARNING) != 0, "a warning") &&
           Check(message.find(L"Файл базы данных первого запуска " + platform::ToWide(file) + L" ") !=
                         std::wstring::npos &&
                     message.find(L"переименован в " + platform::ToWide(aside) + L";") != std::wstring::npos,
                 box.message.utf8_string());
}
} // namespace

// A first start killed while it makes the database, as by a power cut, and what an older start that built the file
// in place left of it: the next start sets the half-made file aside, names it in the log, and makes a sound one.
TEST(EmbeddedFirstRun, AHalfMadeDatabaseOfAKilledCreationIsSetAsideAndMadeAnew)
{
    const fs::path home = TemporaryScratchOf("прерванный запуск");
    const fs::path data = home / "Vornek3" / "data";
    const fs::path file = data / "vornek3.fdb";
    fs::create_directories(home);
    const pid_t creation = ForkStart(home,
                                     []
                                     {
                                         int version = 0;
                                         std::vector<std::wstring> roads;
                                         return OpenFirstRunDatabase(L"", version, roads);
                                     });
    // The creation's file, wherever it builds it, once the engine has begun to write it.
    fs::path made;
    ASSERT_TRUE(WaitFor(
        [&]
        {
            std::error_code error;
            for (const auto& entry : fs::directory_iterator(data, error))
                if (entry.path().filename().string().starts_with("vornek3.fdb") && entry.file_size(error) > 0)
                    made = entry.path();
            return !made.empty();
        },
        std::chrono::seconds(120)));
    ::kill(creation, SIGKILL);
    ASSERT_EQ(::waitpid(creation, nullptr, 0), creation);
    // An older start built the file at its place: it is there, and where this one built it too.
    if (made != file)
    {
        ASSERT_EQ(::link(made.c_str(), file.c_str()), 0);
    }
    const std::wstring expected =
        L"Локальная база данных;;" + platform::ToWide(file) + L";" + platform::ToWide(data) + L";2147483647;2147483647";
    const fs::path aside = data / "vornek3-неполная-1.fdb";
    StartInFreshProcess(home,
                        [&]
                        {
                            VLogCapture log;
                            VModalDialogRecorder boxes;
                            int version = 0;
                            std::vector<std::wstring> roads;
                            return OpenFirstRunDatabase(expected, version, roads) &&
                                   Check(version == 1395, "a sound database, srv_version " + std::to_string(version)) &&
                                   Check(TellsSetAside(boxes, file, aside), "the box names the file set aside") &&
                                   Check(log.Has(boxes.GetDialogs().front().message.ToStdWstring()),
                                         "the log says it as the box");
                        });
    EXPECT_TRUE(fs::exists(aside));
    // Nothing else stays beside the database: the remains of the killed creation's own name are gone.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(data))
        if (entry.path().filename().string().starts_with("vornek3"))
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"vornek3-неполная-1.fdb", "vornek3.fdb"}));
    std::error_code error;
    fs::remove_all(home, error);
}

// Two programs started at once on what a cut-off creation left at the database's place: both find it half made,
// one sets it aside, and both open the one sound database made anew; the file set aside keeps what it held.
TEST(EmbeddedFirstRun, TwoStartsAtOnceOnAHalfMadeFileBothOpenTheDatabaseMadeAnew)
{
    const auto [home, data, file, remains] = LeaveHalfMadeFirstRun("два запуска после обрыва");
    const std::wstring expected =
        L"Локальная база данных;;" + platform::ToWide(file) + L";" + platform::ToWide(data) + L";2147483647;2147483647";
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    const auto start = [&]
    {
        ::close(go[1]);
        char byte = 0;
        if (!Check(::read(go[0], &byte, 1) == 0, "released"))
            return false;
        // The one that sets the file aside tells it.
        VModalDialogRecorder boxes;
        int version = 0;
        std::vector<std::wstring> roads;
        return OpenFirstRunDatabase(expected, version, roads) && Check(version == 1395, "a whole database");
    };
    const pid_t first = ForkStart(home, start);
    const pid_t second = ForkStart(home, start);
    ::close(go[0]);
    ::close(go[1]);
    EXPECT_EQ(ExitCode(first), 0);
    EXPECT_EQ(ExitCode(second), 0);
    std::ifstream aside(data / "vornek3-неполная-1.fdb", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), remains);
    EXPECT_FALSE(fs::exists(data / "vornek3-неполная-2.fdb"));
    std::error_code error;
    fs::remove_all(home, error);
}

// A user's database at the first-run path that the engine cannot open whole, at a start whose descriptions name no
// database: a copy cut short, or one whose header lost a byte. The file may hold all the user had: it is set aside,
// never removed, and the start's box names it and where it went before the new database is opened.
TEST(EmbeddedFirstRun, ADamagedUserDatabaseIsSetAsideWithABoxNamingBothFiles)
{
    struct VDamage
    {
        const char* name;
        std::function<void(std::string&)> damage;
    };
    const VDamage damages[] = {
        {"cut to half", [](std::string& bytes) { bytes.resize(bytes.size() / 2); }},
        // The type of the header page.
        {"a header byte zeroed", [](std::string& bytes) { bytes[0] = 0; }},
    };
    for (const VDamage& damage : damages)
    {
        SCOPED_TRACE(damage.name);
        const fs::path home = TemporaryScratchOf("повреждённая база");
        const fs::path data = home / "Vornek3" / "data";
        const fs::path file = data / "vornek3.fdb";
        fs::create_directories(home);
        const std::wstring expected = L"Локальная база данных;;" + platform::ToWide(file) + L";" +
                                      platform::ToWide(data) + L";2147483647;2147483647";
        StartInFreshProcess(home,
                            [&]
                            {
                                int version = 0;
                                std::vector<std::wstring> roads;
                                return OpenFirstRunDatabase(expected, version, roads, L"Своя");
                            });
        std::string bytes;
        {
            std::ifstream in(file, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        ASSERT_GT(bytes.size(), 8192u);
        damage.damage(bytes);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        fs::remove(home / "Vornek3" / "config" / ".databases");
        const fs::path aside = data / "vornek3-неполная-1.fdb";
        StartInFreshProcess(home,
                            [&]
                            {
                                VModalDialogRecorder boxes;
                                int version = 0;
                                std::vector<std::wstring> roads;
                                return OpenFirstRunDatabase(expected, version, roads) &&
                                       Check(TellsSetAside(boxes, file, aside), "the box names both files") &&
                                       Check(version == 1395 && !HasRoad(roads, L"Своя"), "a new database");
                            });
        std::ifstream kept(aside, std::ios::binary);
        EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(kept), {}) == bytes) << "the file set aside is whole";
        std::error_code error;
        fs::remove_all(home, error);
    }
}

// A start judged the file at the first-run path half made and stopped before it set it aside; meanwhile another
// start set that file aside, made its database in its place and stored data in it. The first one's set-aside then
// moves nothing: the other's database stays at the path with its data, and the file set aside stays as it was.
TEST(EmbeddedFirstRun, ASetAsideAfterAnotherStartsOwnMovesNothingAndBothFilesStay)
{
    const auto [home, data, file, remains] = LeaveHalfMadeFirstRun("запуск между оценкой и переносом");
    int judged[2];
    int go[2];
    ASSERT_EQ(::pipe(judged), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t stopped = ForkStart(
        home,
        [&, &file = file]
        {
            ::close(judged[0]);
            ::close(go[1]);
            const std::optional<VJudgedFile> found = FindUnsoundFile(file, VApplicationDbAccount{});
            if (!Check(found.has_value(), "judged half made") || !Tell(judged[1]) || !Check(Hear(go[0]), "released"))
                return false;
            return Check(SetAside(*found).empty(), "set nothing aside");
        });
    ::close(judged[1]);
    ::close(go[0]);
    ASSERT_TRUE(Hear(judged[0]));
    const std::wstring expected =
        L"Локальная база данных;;" + platform::ToWide(file) + L";" + platform::ToWide(data) + L";2147483647;2147483647";
    StartInFreshProcess(home,
                        [&]
                        {
                            VModalDialogRecorder boxes;
                            int version = 0;
                            std::vector<std::wstring> roads;
                            return OpenFirstRunDatabase(expected, version, roads, L"Своя");
                        });
    ASSERT_TRUE(Tell(go[1]));
    EXPECT_EQ(ExitCode(stopped), 0);
    ::close(judged[0]);
    ::close(go[1]);
    std::ifstream aside(data / "vornek3-неполная-1.fdb", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), remains);
    EXPECT_FALSE(fs::exists(data / "vornek3-неполная-2.fdb"));
    StartInFreshProcess(home,
                        [&]
                        {
                            int version = 0;
                            std::vector<std::wstring> roads;
                            return OpenFirstRunDatabase(expected, version, roads) &&
                                   Check(HasRoad(roads, L"Своя"), "the other start's database with its data");
                        });
    std::error_code error;
    fs::remove_all(home, error);
}
