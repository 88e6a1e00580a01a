// The CSV to measurement file conversions: a fixture file of each layout converted and its frames read back with
// the measurement file reader; rows skipped by their field counts and numbers; an output that a failed conversion
// leaves as it was; the menu commands with their dialogs.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <wx/filedlg.h>

#include "admin/commands/CsvToInm.h"
#include "baselib/folders/tests/FileBytes.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/geometry/RailwayFormulas.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/VException.h"
#include "c4flib/LittleEndian.h"
#include "c4flib/VInmFrame.h"
#include "c4flib/VInmReader.h"
#include "calclib/options/VCalcOptions.h"
#include "uilib/common/tests/WxTestApp.h"

namespace fs = std::filesystem;

namespace
{
constexpr double Pi = 3.141592653589793;

// The frames of a measurement file, through the reader.
std::vector<std::vector<std::uint8_t>> ReadFrames(const fs::path& path)
{
    VInmReader reader;
    EXPECT_TRUE(reader.Open(VFileName(platform::ToWide(path))));
    VInmFrameBlock block;
    const std::uint64_t count = reader.GetFrameCount();
    std::vector<std::vector<std::uint8_t>> frames;
    // An empty file and an unreadable block both give no frames, so the tests assert the number of
    // frames before they index them.
    if (count == 0 || !block.Read(reader.GetStream(), 0, count))
        return frames;
    // The bytes are copied out, since the block ends with this function.
    for (std::uint64_t i = 0; i < count; ++i)
        frames.emplace_back(block.GetFrame(i), block.GetFrame(i) + InmFrame::Size);
    return frames;
}

// Reads a 32-bit little-endian float at a byte offset. The offset is not checked, so four bytes
// from it must lie within the frame.
float F(const std::vector<std::uint8_t>& frame, std::size_t offset)
{
    return le::F32(frame.data() + offset);
}
// The 64-bit counterpart, used for coordinates, the way passed and the GPS values; eight bytes
// must lie within the frame.
double D(const std::vector<std::uint8_t>& frame, std::size_t offset)
{
    return le::F64(frame.data() + offset);
}

// A row of the fields 0 to count - 1 where field i holds i + shift, some replaced.
std::string Row(std::size_t count, double shift, const char* separator,
                const std::vector<std::pair<std::size_t, std::string>>& replaced = {})
{
    std::vector<std::string> fields;
    for (std::size_t i = 0; i < count; ++i)
    {
        // Numbers get six decimals: Row(3, 1, ";") is 1.000000;2.000000;3.000000. A test can
        // therefore work out an expected value from the column number and the shift.
        std::string text = std::to_string(static_cast<double>(i) + shift);
        // A replacement whose index is not below count has no effect, and the last of two for the
        // same index wins.
        for (const auto& [index, value] : replaced)
            if (index == i)
                text = value;
        fields.push_back(text);
    }
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i)
        line += (i == 0 ? "" : separator) + fields[i];
    return line;
}

// Each test gets its own fixture and so its own folder, which lets the tests reuse short file
// names and count the files left behind.
class CsvToInm : public testing::Test
{
protected:
    fs::path Csv(const std::string& name, const std::vector<std::string>& rows)
    {
        std::string text = "header line\n";
        for (const std::string& row : rows)
            text += row + "\n";
        return folder.Write(name, text);
    }

    TempFolder folder;
};
} // namespace

// Row puts i + shift into field i, so frame k is expected to hold column number plus k, after the
// sign changes and offsets of this layout.
TEST_F(CsvToInm, RezozFramesTakeTheirColumnsAndIntegrateTheCourse)
{
    // CR LF line ends and an empty line in the middle, which yields no frame.
    const fs::path csv = folder.Write("rezoz.csv", "h\r\n" + Row(13, 0, ";") + "\r\n\r\n" + Row(13, 1, ";") + "\r\n");
    // Only the source is named; the result is looked for beside it, with the extension inm.
    ASSERT_EQ(ConvertCsvToInm(platform::ToWide(csv), VCsvLayout::Rezoz), 2u);
    const auto frames = ReadFrames(folder.Path() / "rezoz.inm");
    ASSERT_EQ(frames.size(), 2u);
    // Carried from frame to frame, because the expected course is a running sum.
    double course = 0;
    for (std::size_t k = 0; k < 2; ++k)
    {
        SCOPED_TRACE(k);
        const auto& f = frames[k];
        const double s = static_cast<double>(k);
        // Column 1 plus a fixed offset: 2907.6 for the first frame and 2908.6 for the second. The
        // way passed takes the same value here instead of starting from zero.
        EXPECT_DOUBLE_EQ(D(f, InmFrame::AbsCoord), 1 + s + 2906.6);
        EXPECT_DOUBLE_EQ(D(f, InmFrame::WayPassed), 1 + s + 2906.6);
        // The one gauge column, 7, fills three fields of the frame, while PprWidth stays 0.
        for (std::size_t offset : {InmFrame::Width, InmFrame::WidthBack, InmFrame::WidthFront})
            EXPECT_FLOAT_EQ(F(f, offset), static_cast<float>(7 + s));
        EXPECT_FLOAT_EQ(F(f, InmFrame::PprWidth), 0);
        // Level, both Rich values and the speed change their sign; the two Pit values are taken
        // over unchanged.
        EXPECT_FLOAT_EQ(F(f, InmFrame::Level), static_cast<float>(-(4 + s)));
        EXPECT_FLOAT_EQ(F(f, InmFrame::PitLeft), static_cast<float>(10 + s));
        EXPECT_FLOAT_EQ(F(f, InmFrame::PitRight), static_cast<float>(9 + s));
        EXPECT_FLOAT_EQ(F(f, InmFrame::RichLeft), static_cast<float>(-(6 + s)));
        EXPECT_FLOAT_EQ(F(f, InmFrame::RichRight), static_cast<float>(-(5 + s)));
        // The scaled mean of columns 5 and 6, negated: the mean is 5.5 in the first frame and 6.5
        // in the second.
        const float curv = static_cast<float>(-ApplyScale14017((5 + s + 6 + s) / 2));
        EXPECT_FLOAT_EQ(F(f, InmFrame::Curv), curv);
        EXPECT_FLOAT_EQ(F(f, InmFrame::Speed), static_cast<float>(-(11 + s)));
        // Rounded to float at each frame, so the second sum starts from the rounded first one.
        course = static_cast<float>(course + curv * 0.1 / 50000);
        EXPECT_FLOAT_EQ(F(f, InmFrame::Kurs), static_cast<float>(course));
        EXPECT_EQ(f[InmFrame::Buttons], 0);
    }
}

// Runs both layouts through the same five rows, of which the first and the last survive.
TEST_F(CsvToInm, InfotransAndVniizhtNumberTheirFramesAndDropFaultyRows)
{
    struct Case
    {
        VCsvLayout layout;
        std::size_t fields;
        double coordStart, coordStep; // the coordinate of frame k: start + step × k (ВНИИЖТ: column 0)
        // Column numbers that double as expected values, since Row writes i + shift into field i:
        // a width column of 8 reads 8 in the first frame and 108 in the second.
        std::size_t width, level, pitLeft, pitRight, richLeft, richRight;
        double wayStep;
    };
    const std::vector<Case> cases = {
        {VCsvLayout::Infotrans, 11, 7030000, 0.185, 8, 3, 10, 9, 5, 4, 0.185},
        {VCsvLayout::Vniizht, 9, 0, 0, 4, 3, 6, 5, 8, 7, 0.5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fields);
        // Separators ";" and tab alike; a row one field short, one with a field that is not a number and one with an
        // empty field are dropped without advancing the frame number.
        std::string mixed = Row(c.fields, 100, ";");
        // Just the first separator becomes a tab, so this row mixes both kinds within one line.
        mixed[mixed.find(';')] = '\t';
        const fs::path csv =
            Csv("f.csv", {Row(c.fields, 0, ";"), Row(c.fields - 1, 50, ";"), Row(c.fields, 60, ";", {{c.level, "1,5"}}),
                          Row(c.fields, 70, ";", {{c.width, ""}}), mixed});
        ASSERT_EQ(ConvertCsvToInm(platform::ToWide(csv), c.layout), 2u);
        const auto frames = ReadFrames(folder.Path() / "f.inm");
        ASSERT_EQ(frames.size(), 2u);
        for (std::size_t k = 0; k < 2; ++k)
        {
            const auto& f = frames[k];
            // The shifts of the two surviving rows. A dropped row that got through would show a
            // shift of 50, 60 or 70.
            const double s = k == 0 ? 0 : 100;
            // Infotrans computes the coordinate from the frame number, so frame 1 lies at
            // 7030000.185; had the three dropped rows been counted, it would lie at 7030000.74.
            // The other layout reads column 0, which gives 0 and 100.
            const double coord = c.layout == VCsvLayout::Vniizht ? s : c.coordStart + c.coordStep * k;
            EXPECT_DOUBLE_EQ(D(f, InmFrame::AbsCoord), coord);
            EXPECT_DOUBLE_EQ(D(f, InmFrame::WayPassed), c.wayStep * k);
            EXPECT_FLOAT_EQ(F(f, InmFrame::WayStep), static_cast<float>(c.wayStep));
            EXPECT_FLOAT_EQ(F(f, InmFrame::Width), static_cast<float>(c.width + s));
            EXPECT_FLOAT_EQ(F(f, InmFrame::PprWidth), static_cast<float>(c.width + s));
            EXPECT_FLOAT_EQ(F(f, InmFrame::Level), static_cast<float>(c.level + s));
            // Halved and negated: Infotrans column 10 gives -5 in the first frame and -55 in the
            // second.
            EXPECT_FLOAT_EQ(F(f, InmFrame::PitLeft), static_cast<float>(-0.5 * (c.pitLeft + s)));
            EXPECT_FLOAT_EQ(F(f, InmFrame::PitRight), static_cast<float>(-0.5 * (c.pitRight + s)));
            EXPECT_FLOAT_EQ(F(f, InmFrame::RichLeft), static_cast<float>(c.richLeft + s));
            EXPECT_FLOAT_EQ(F(f, InmFrame::RichRight), static_cast<float>(c.richRight + s));
            // Both columns carry the shift, hence 2 * s before halving: for Infotrans the mean is
            // 4.5, then 104.5.
            EXPECT_FLOAT_EQ(F(f, InmFrame::Curv),
                            static_cast<float>(ApplyScale14017((c.richLeft + c.richRight + 2 * s) / 2)));
            // A constant, as neither layout takes the speed from its columns.
            EXPECT_FLOAT_EQ(F(f, InmFrame::Speed), 60);
        }
    }
}

// Five rows go in and three frames come out: the row with too few fields and the one with an empty
// first field are dropped.
TEST_F(CsvToInm, TrolleyFramesCentreTheirCoordinateAndKeepTheAltitudeAsRecorded)
{
    // Blank-separated; column 3 the object mark, compared whole and case-sensitively.
    auto row = [](double x, const std::string& mark) {
        // Sets the fields whose values the checks below name outright: the coordinate, the mark,
        // an angle of 30 degrees, and latitude, longitude and altitude. The rest keep their column
        // number.
        return Row(18, 0, " ",
                   {{0, std::to_string(x)}, {3, mark}, {7, "30"}, {12, "55.5"}, {13, "37.25"}, {14, "150.5"}});
    };
    const fs::path csv =
        Csv("t.csv", {row(10, "Strelka"), row(20, "strelka"), "1 2  3", row(40, "Most"), Row(18, 0, " ", {{0, ""}})});
    ASSERT_EQ(ConvertCsvToInm(platform::ToWide(csv), VCsvLayout::Trolley), 3u);
    const auto frames = ReadFrames(folder.Path() / "t.inm");
    ASSERT_EQ(frames.size(), 3u);
    // Each coordinate is moved by 1476.667, so 10 becomes 1486.667. The way passed starts at the
    // first frame instead: 40 - 10 = 30 for the last.
    const std::vector<double> coords = {1486.667, 1496.667, 1516.667};
    const std::vector<double> passed = {0, 10, 30};
    // The lower-case mark sets no bit, which shows that case matters.
    const std::vector<int> marks = {0x20, 0, 0x04};
    for (std::size_t k = 0; k < 3; ++k)
    {
        SCOPED_TRACE(k);
        const auto& f = frames[k];
        // A tolerance is needed because the expected coordinates are written with three decimals.
        EXPECT_NEAR(D(f, InmFrame::AbsCoord), coords[k], 0.001);
        EXPECT_DOUBLE_EQ(D(f, InmFrame::WayPassed), passed[k]);
        EXPECT_EQ(f[InmFrame::Buttons], marks[k]);
        EXPECT_FLOAT_EQ(F(f, InmFrame::Width), 54);
        // The sine of 30 degrees is a half, so the level comes to 27.
        EXPECT_FLOAT_EQ(F(f, InmFrame::Level), static_cast<float>(std::sin(30 * Pi / 180) * 54));
        // Eight degrees in radians times 1000, about 139.6.
        EXPECT_FLOAT_EQ(F(f, InmFrame::Grad), static_cast<float>(8 * Pi / 180 * 1000));
        EXPECT_FLOAT_EQ(F(f, InmFrame::GyrKren), static_cast<float>(-30 * Pi / 180));
        // Latitude and longitude go from degrees to radians; the altitude below is not an angle
        // and must come through unconverted.
        EXPECT_DOUBLE_EQ(D(f, InmFrame::GpsLat), 55.5 * Pi / 180);
        EXPECT_DOUBLE_EQ(D(f, InmFrame::GpsLong), 37.25 * Pi / 180);
        EXPECT_DOUBLE_EQ(D(f, InmFrame::GpsAlt), 150.5);
        EXPECT_FLOAT_EQ(F(f, InmFrame::Speed), 2);
    }
}

// Uses one layout that fails on a bad number and one that drops the row, so that both ways of
// treating a sign show up in the frame count.
TEST_F(CsvToInm, ANumberMayCarryAPlusSignButNotBeforeAMinus)
{
    // REZOZ stops at a number that does not parse: its plus-signed fields must all be read.
    const fs::path rezoz = Csv("plus.csv", {Row(13, 0, ";", {{1, "+1"}, {4, "+4.5"}, {7, "+1520"}})});
    ASSERT_EQ(ConvertCsvToInm(platform::ToWide(rezoz), VCsvLayout::Rezoz), 1u);
    auto frames = ReadFrames(folder.Path() / "plus.inm");
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_DOUBLE_EQ(D(frames[0], InmFrame::AbsCoord), 1 + 2906.6);
    // The plus sign is read as part of the number, and the layout then negates the level as usual.
    EXPECT_FLOAT_EQ(F(frames[0], InmFrame::Level), -4.5f);
    EXPECT_FLOAT_EQ(F(frames[0], InmFrame::Width), 1520);

    // "+-4.5" is no number: the ВНИИЖТ row that holds it is dropped.
    const fs::path vniizht = Csv("signs.csv", {Row(9, 0, ";", {{3, "+-4.5"}}), Row(9, 10, ";", {{3, "+4.5"}})});
    ASSERT_EQ(ConvertCsvToInm(platform::ToWide(vniizht), VCsvLayout::Vniizht), 1u);
    frames = ReadFrames(folder.Path() / "signs.inm");
    ASSERT_EQ(frames.size(), 1u);
    // Column 0 of the second row is 0 + 10, which proves that the surviving frame comes from that
    // row and not from the one with two signs.
    EXPECT_DOUBLE_EQ(D(frames[0], InmFrame::AbsCoord), 10);
    EXPECT_FLOAT_EQ(F(frames[0], InmFrame::Level), 4.5f);
}

// The output has to be created even when no frame is written, so existence and size are checked
// separately.
TEST_F(CsvToInm, AHeaderAloneGivesAnEmptyFile)
{
    for (VCsvLayout layout : {VCsvLayout::Rezoz, VCsvLayout::Infotrans, VCsvLayout::Trolley, VCsvLayout::Vniizht})
    {
        // The same names serve each layout, so from the second round on an empty result replaces
        // the earlier one.
        const fs::path csv = Csv("h.csv", {});
        ASSERT_EQ(ConvertCsvToInm(platform::ToWide(csv), layout), 0u);
        EXPECT_TRUE(fs::exists(folder.Path() / "h.inm"));
        EXPECT_EQ(fs::file_size(folder.Path() / "h.inm"), 0u);
    }
}

TEST_F(CsvToInm, ARezozNumberThatDoesNotParseFailsAndLeavesTheOldFileAsItWas)
{
    // Stands in for the result of an earlier conversion; the failing run must leave these bytes
    // alone.
    const fs::path old = folder.Write("r.inm", std::string(512, 'x'));
    // Two semicolons in a row make an empty field 7 (the gauge).
    const std::string bad = Row(13, 0, ";", {{7, ""}});
    // Guards the test itself: without the empty field the conversion would succeed and the error
    // checks would miss their case.
    ASSERT_NE(bad.find(";;"), std::string::npos);
    // The good row comes first, so the failure strikes after a frame has already been converted,
    // when a half-written result could do harm.
    const fs::path csv = Csv("r.csv", {Row(13, 0, ";"), bad});
    try
    {
        ConvertCsvToInm(platform::ToWide(csv), VCsvLayout::Rezoz);
        ADD_FAILURE() << "no error";
    }
    catch (const VException& error)
    {
        EXPECT_NE(error.GetFullText().find(L"Ошибка преобразования числа"), std::wstring::npos);
        EXPECT_NE(error.GetFullText().find(L"строка 3"), std::wstring::npos) << error.GetFullText();
    }
    EXPECT_EQ(ReadFileBytes(old), std::string(512, 'x'));
    // The source and the old result; a temporary file left behind would make it three.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 2);
}

TEST_F(CsvToInm, TheMenuCommandConvertsTheChosenFileAndShowsItsError)
{
    // The toolkit has to be running before a dialog can be created, even one that the recorder
    // answers.
    EnsureWxStarted();
    const fs::path good = Csv("good.csv", {Row(13, 0, ";")});
    const fs::path bad = Csv("bad.csv", {Row(13, 0, ";", {{1, "x"}})});
    // Runs the command once with the dialogs answered by code. An empty path plays the user who
    // cancels, and a dialog that is not a file chooser, such as the error box, is answered with
    // OK.
    auto run = [](const fs::path& chosen, bool& written)
    {
        VModalDialogRecorder dialogs(
            [&](wxDialog* shown)
            {
                auto* chooser = dynamic_cast<wxFileDialog*>(shown);
                if (chooser == nullptr)
                    return int(wxID_OK);
                chooser->SetPath(platform::ToWide(chosen));
                return chosen.empty() ? int(wxID_CANCEL) : int(wxID_OK);
            });
        written = ConvertCsvToInmCommand(nullptr, VCsvLayout::Rezoz);
        return dialogs.GetDialogs();
    };
    // Remembered because a file chooser can change the working folder of the process, which would
    // shift the meaning of relative paths.
    const fs::path workingFolder = fs::current_path();
    bool written = false;
    std::vector<VShownDialog> shown = run(good, written);
    EXPECT_TRUE(written);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title.utf8_string(), "Выберите файл CSV");
    // One data row makes one frame of 512 bytes.
    EXPECT_EQ(fs::file_size(folder.Path() / "good.inm"), 512u);
    EXPECT_EQ(fs::current_path(), workingFolder);

    shown = run(bad, written);
    EXPECT_FALSE(written);
    // The chooser followed by the error box.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].title.utf8_string(), "Ошибка");
    EXPECT_FALSE(fs::exists(folder.Path() / "bad.inm"));

    // Cancelling shows the chooser alone: nothing is written, and no error appears.
    EXPECT_EQ(run(fs::path(), written).size(), 1u);
    EXPECT_FALSE(written);

    // A ride of Cyrillic name in a Cyrillic folder: its file beside it under the same name.
    const fs::path rides = folder.Path() / "Поездки 1";
    fs::create_directory(rides);
    const fs::path cyrillic = Csv("Поездки 1/Тележка 1_12345_1_поездка.csv", {Row(13, 0, ";")});
    EXPECT_EQ(run(cyrillic, written).size(), 1u);
    EXPECT_TRUE(written);
    const auto frames = ReadFrames(rides / "Тележка 1_12345_1_поездка.inm");
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_DOUBLE_EQ(D(frames[0], InmFrame::AbsCoord), 1 + 2906.6);
    // The source and its result, with no temporary file and no second copy under a garbled name.
    EXPECT_EQ(std::distance(fs::directory_iterator(rides), fs::directory_iterator()), 2);
}

// The command shows two choosers, one for the source and one for the page, and the test checks
// what the second proposes as well as what gets written.
TEST_F(CsvToInm, TheShortWaveTestWritesItsPageWhereTheUserChose)
{
    EnsureWxStarted();
    // The page's statistics read the norm bands of the calculation options.
    VCalcOptions::Instance().SetDefaults();
    VCalcOptions::SetInitialized();
    const std::string waves = "0;1;0;0.1;0.2;0.3;0.4;0.5;0.6\n1;2;0;0.2;0.1;0.3;0.4;0.5;0.6\n";
    const fs::path csv = folder.Write("waves.csv", waves);
    // The page's chooser is offered the folder and the name of the file chosen.
    auto run = [](const fs::path& source, const fs::path& page, bool& written)
    {
        std::vector<std::string> proposed;
        std::string offeredFolder;
        VModalDialogRecorder dialogs(
            [&](wxDialog* shown)
            {
                auto* chooser = dynamic_cast<wxFileDialog*>(shown);
                if (chooser == nullptr)
                    return int(wxID_OK);
                proposed.push_back(chooser->GetFilename().utf8_string());
                // The open style tells the two choosers apart: the source goes to the one that
                // opens, the page to the one that saves. The proposals are read before SetPath
                // overwrites them.
                const bool opening = (chooser->GetWindowStyle() & wxFD_OPEN) != 0;
                if (!opening)
                    offeredFolder = chooser->GetDirectory().utf8_string();
                chooser->SetPath(platform::ToWide(opening ? source : page));
                return int(wxID_OK);
            });
        written = ShortWaveTestCommand(nullptr);
        // The source chooser starts without a name; for waves.csv the page chooser proposes
        // waves.csv.html.
        EXPECT_EQ(proposed, (std::vector<std::string>{"", source.filename().string() + ".html"}));
        // Joining an empty part adds the trailing separator that the dialog's folder ends with;
        // path comparison treats the two spellings as different.
        EXPECT_EQ(fs::path(offeredFolder), source.parent_path() / "");
        return dialogs.GetDialogs();
    };
    bool written = false;
    const fs::path page = folder.Path() / "waves.html";
    // Two choosers and nothing more, so success is not announced by a message.
    EXPECT_EQ(run(csv, page, written).size(), 2u);
    EXPECT_TRUE(written);
    EXPECT_NE(ReadFileBytes(page).find("Короткие волны"), std::string::npos);

    // The folder does not exist, so the page cannot be created and an error box follows the two
    // choosers.
    const auto shown = run(csv, folder.Path() / "missing" / "waves.html", written);
    EXPECT_FALSE(written);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[2].title.utf8_string(), "Ошибка");

    // A ride of Cyrillic name in a Cyrillic folder: its page beside it under the name offered.
    const fs::path rides = folder.Path() / "Поездки 1";
    fs::create_directory(rides);
    const fs::path cyrillic = folder.Write("Поездки 1/Тележка 1_12345_1_поездка.csv", waves);
    const fs::path cyrillicPage = rides / "Тележка 1_12345_1_поездка.csv.html";
    EXPECT_EQ(run(cyrillic, cyrillicPage, written).size(), 2u);
    EXPECT_TRUE(written);
    // Equal bytes for equal data show that the page depends on neither the name nor the folder of
    // its source.
    EXPECT_EQ(ReadFileBytes(cyrillicPage), ReadFileBytes(page));
    EXPECT_EQ(std::distance(fs::directory_iterator(rides), fs::directory_iterator()), 2);
}
