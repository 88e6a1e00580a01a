/*
 * Runs the imports of beacon shifts, sleepers and gaps from XML on a synthetic ride and checks
 * what they store, log and report. The fixture points the three XML folder options at its
 * temporary folder and writes a ride; a test adds the XML, calls an import and reopens the ride
 * from disk to read the lists and the history. Failures of a whole ride arrive in the errors
 * string, while skipped records go to the log, the history line and a warning box. The calculation
 * options are one shared object, so each test starts from defaults and restores them at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <wx/image.h>
#include <wx/mstream.h>

#include "admin/commands/RaXmlImport.h"
#include "baselib/digest/Base64.h"
#include "baselib/folders/tests/FileBytes.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VXmlMarkupCheck.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/joints/VFeatureMark.h"
#include "calclib/joints/VPictureList.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/params/VHistory.h"
#include "calclib/signal/VZazor.h"
#include "uilib/common/CaptionedPicture.h"
#include "uilib/common/tests/WxTestApp.h"

namespace fs = std::filesystem;

namespace
{
// The system coordinate of the trolley at frame i of the test rides.
constexpr std::uint32_t SysCoordBase = 70000;

// With the default options set here, the XML is looked up by the GUID of the ride and records bind
// by track coordinate. Tests that need another name or binding change the options before they
// import.
class RaXmlImport : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureWxStarted();
        VCalcOptions& options = VCalcOptions::Instance();
        options.SetDefaults();
        // One folder option for each kind of import; all three share the temporary folder, so a
        // test can put its XML next to the ride.
        for (const wchar_t* key : {L"RA_BEACONS_XML_FOLDER", L"RA_SLEEPERS_XML_FOLDER", L"RA_ZAZ_XML_FOLDER"})
            options.GetVar(key).SetValue(folder.Wide());
        ridePath = folder.Path() / testkit::RideFileName;
        WriteRide(ridePath, L"3f2a-ride");
    }
    // The options outlive the fixture, so values left here would change the tests that run later
    // in the same process.
    void TearDown() override { VCalcOptions::Instance().SetDefaults(); }

    // A test-kit ride with its GUID and the trolley's system coordinate (one unit per frame).
    void WriteRide(const fs::path& path, const std::wstring& guid) const
    {
        // The ride without additions is written first and then reopened for changes. The ASSERT
        // checks below leave only this helper, not the test that called it.
        ride.Write(path);
        VDataSet data;
        ASSERT_TRUE(data.Open(platform::ToWide(path), VFileOpenMode::ReadWrite));
        data.SetHeaderAddonIds(L"machine", guid, guid);
        data.MarkChanged(PRM_HEADER_ADDON);
        VUlongParameter& sys = data.GetUlongParameter(PRM_RA_SYSCOORD);
        sys.Create(data.GetFrameCount(), 0, 0);
        // Frame i gets 70000 + i, so a syskoor of 70100 names frame 100, and values below 70000
        // name no frame.
        for (std::uint64_t i = 0; i < sys.GetCount(); ++i)
            sys.GetItem(i) = SysCoordBase + static_cast<std::uint32_t>(i);
        data.MarkChanged(PRM_RA_SYSCOORD);
        // A first entry makes the history non-empty before the import, so LastHistory has to find
        // the line that the import added after it.
        data.AddHistory(L"Записан проезд");
        data.MarkChanged(PRM_HISTORY);
        ASSERT_TRUE(data.Save(L"")) << WStringToUtf8(data.GetLastError());
    }

    // Puts a UTF-8 declaration before the body, so Cyrillic names and text must be UTF-8 too.
    // Tests that need another encoding write the file through the folder directly.
    void WriteXml(const std::string& name, const std::string& body) const
    {
        folder.Write(name, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + body);
    }

    // Opens the ride at ridePath anew for reading, so a test sees what reached the disk and not
    // what an import held in memory. Only the blocks in codes are loaded; a test must name each
    // one it is going to read.
    std::unique_ptr<VDataSet> Saved(std::initializer_list<std::int32_t> codes) const
    {
        auto data = std::make_unique<VDataSet>();
        EXPECT_TRUE(data->Open(platform::ToWide(ridePath), VFileOpenMode::Read));
        for (std::int32_t code : codes)
            EXPECT_TRUE(data->Load(code)) << code << ": " << WStringToUtf8(data->GetLastError());
        return data;
    }

    // The last line of the ride's history.
    std::wstring LastHistory() const
    {
        auto data = Saved({PRM_HISTORY});
        const VHistory& history = data->GetHistory();
        return history.GetCount() == 0 ? std::wstring() : history.GetItem(history.GetCount() - 1).text;
    }

    // Frames are computed by the same ride object that wrote the file, so expected positions
    // follow its step.
    std::uint64_t Frame(double coord) const { return ride.GetFrame(coord); }

    // Reduces the list to frame and value pairs in stored order, so a comparison also checks the
    // order and the number of records.
    static std::vector<std::pair<std::uint64_t, float>> Records(const VUgonList& list)
    {
        std::vector<std::pair<std::uint64_t, float>> records;
        for (const VUgon& u : list.GetRecords())
            records.emplace_back(u.index, u.value);
        return records;
    }

    TempFolder folder;
    testkit::VSyntheticRide ride;
    // Saved and LastHistory read this path; a test that imports another ride must set it first.
    fs::path ridePath;
};

// Track coordinates of the standard passport: kilometre 100 begins at 0 m, every frame is 0.25 m.
TEST_F(RaXmlImport, BeaconShiftsByTrackCoordinateFillBothListsAndReportTheSkippedRecords)
{
    // Three of the seven records are good. The fourth repeats the left mark at 10 m and loses to
    // the earlier value 1.5; the last three have a wrong thread, a Val that is not a number and a
    // kilometre that is not a number.
    WriteXml("3f2a-ride.xml", R"(<proezd>
  <mark km="100" m="10" thread="0" Val="1.5"/>
  <mark km="100" m="20" thread="1" Val="-2.25"/>
  <mark km="100" m="30" thread="2" Val="3"/>
  <mark km="100" m="10" thread="0" Val="9"/>
  <mark km="100" m="40" thread="5" Val="1"/>
  <mark km="100" m="50" thread="0" Val="x"/>
  <mark km="ab" m="60" thread="0" Val="1"/>
</proezd>)");
    VModalDialogRecorder boxes;
    VLogCapture log;
    std::wstring errors;
    // Skipped records do not fail the import: it returns true with no error text, and only the log
    // and the box tell of them.
    EXPECT_TRUE(ImportRaBeaconShifts({VFileName(platform::ToWide(ridePath))}, errors));
    EXPECT_EQ(errors, L"");

    auto data = Saved({PRM_BEACONS_LEFT, PRM_BEACONS_RIGHT});
    using R = std::vector<std::pair<std::uint64_t, float>>;
    // Thread 0 goes to the left list, 1 to the right and 2 to both, so the mark at 30 m appears
    // twice but counts as one added record.
    EXPECT_EQ(Records(data->GetUgonList(PRM_BEACONS_LEFT)), (R{{Frame(10), 1.5f}, {Frame(30), 3.0f}}));
    EXPECT_EQ(Records(data->GetUgonList(PRM_BEACONS_RIGHT)), (R{{Frame(20), -2.25f}, {Frame(30), 3.0f}}));
    EXPECT_EQ(LastHistory(), L"Импорт сдвижек маячных меток от Радиоавионики (всего 7; доб 3; проп 4)");
    ASSERT_EQ(boxes.GetDialogs().size(), 1u);
    EXPECT_EQ(boxes.GetDialogs()[0].title, L"Импорт сдвижек маячных меток завершен с ошибками");
    EXPECT_EQ(boxes.GetDialogs()[0].message,
              L"Импорт файла \"3f2a-ride.xml\" завершен с ошибками.\n\nВсего сдвижек маячных меток: 7\nДобавлено: 3\n"
              L"Пропущено: 4\n\nПодробности см. в журнале ошибок");
    EXPECT_TRUE(log.HasStart(L"Уже был импортирована левая свижка маячной метки с координатой "));
    EXPECT_TRUE(log.Has(L"Ошибочное значение параметра thread: 5"));
    EXPECT_TRUE(log.Has(L"Ошибочное значение Val: x"));
    EXPECT_TRUE(log.HasStart(L"Привязка к путевой координате не удалась: неверный километр: ab("));
    EXPECT_TRUE(log.Has(L"Импорт файла \"3f2a-ride.xml\" завершен с ошибками. (всего 7; доб 3; проп 4)"));
}

TEST_F(RaXmlImport, SleepersBySystemCoordinateReplaceTheEarlierImportAndNameTheXmlByTheRideFile)
{
    // The record binds to the frame that has its system coordinate, and the XML takes the name of
    // the ride file instead of the GUID.
    VCalcOptions::Instance().GetVar(L"RA_COORD_TYPE").SetValue(L"Системная координата");
    VCalcOptions::Instance().GetVar(L"RA_XMLNAME_GUID").SetValue(L"Нет");
    // 70100.7 loses its fraction and gives frame 100, not 101. 70200 gives frame 200, and 10 lies
    // below the first value of the ride, so it is skipped.
    WriteXml("Тележка 1_12345_1.xml",
             "<Proezd><s syskoor=\"70100.7\"/><s syskoor=\"70200\"/><s syskoor=\"10\"/></Proezd>");
    // A ride file that is not there is a failure of its own; the next ride is still imported.
    const fs::path missing = folder.Path() / "missing.c4f";
    VModalDialogRecorder boxes;
    // The second run must leave the same two sleepers as the first, which shows that an import
    // replaces the list and does not add to it.
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run);
        std::wstring errors;
        // True although one ride failed, because the other was imported; the errors string names
        // the failed one.
        EXPECT_TRUE(
            ImportRaSleepers({VFileName(platform::ToWide(missing)), VFileName(platform::ToWide(ridePath))}, errors));
        EXPECT_EQ(errors, L"Не удалось открыть файл проезда " + platform::ToWide(missing) + L"\n");
        auto data = Saved({PRM_SLEEPERS});
        using R = std::vector<std::pair<std::uint64_t, float>>;
        EXPECT_EQ(Records(data->GetUgonList(PRM_SLEEPERS)), (R{{100, 0.0f}, {200, 0.0f}}));
    }
    EXPECT_EQ(LastHistory(), L"Импорт шпал от Радиоавионики (всего 3; доб 2; проп 1)");
    // One warning about the skipped record for each run; the missing ride is told only through the
    // errors string.
    EXPECT_EQ(boxes.GetDialogs().size(), 2u);
}

TEST_F(RaXmlImport, ACyrillicRideTakesTheXmlOfItsNameFromACyrillicFolder)
{
    const fs::path xmlFolder = folder.Path() / "Шпалы РА 1";
    fs::create_directory(xmlFolder);
    fs::create_directory(folder.Path() / "Поездки 1");
    VCalcOptions::Instance().GetVar(L"RA_SLEEPERS_XML_FOLDER").SetValue(platform::ToWide(xmlFolder));
    VCalcOptions::Instance().GetVar(L"RA_COORD_TYPE").SetValue(L"Системная координата");
    VCalcOptions::Instance().GetVar(L"RA_XMLNAME_GUID").SetValue(L"Нет");
    // From here on the helpers read this ride; the one written by SetUp is not imported.
    ridePath = folder.Path() / "Поездки 1" / "Тележка 1_12345_1_поездка.c4f";
    WriteRide(ridePath, L"3f2a-ride");
    WriteXml("Шпалы РА 1/Тележка 1_12345_1_поездка.xml", "<Proezd><s syskoor=\"70100\"/></Proezd>");
    VModalDialogRecorder boxes;
    std::wstring errors;
    EXPECT_TRUE(ImportRaSleepers({VFileName(platform::ToWide(ridePath))}, errors));
    EXPECT_EQ(errors, L"");
    auto data = Saved({PRM_SLEEPERS});
    using R = std::vector<std::pair<std::uint64_t, float>>;
    EXPECT_EQ(Records(data->GetUgonList(PRM_SLEEPERS)), (R{{100, 0.0f}}));
    // With nothing skipped, the history line leaves out the part about skipped records.
    EXPECT_EQ(LastHistory(), L"Импорт шпал от Радиоавионики (всего 1; доб 1)");
}

// Binding by system coordinate falls back to the track coordinate at the first ride without one, for the rest of the
// run: the next ride's record binds by its kilometre and metre although its syskoor names frame 500.
TEST_F(RaXmlImport, ASystemCoordinateBeyondThirtyTwoBitsOrNotANumberIsAnInvalidRecord)
{
    VCalcOptions::Instance().GetVar(L"RA_COORD_TYPE").SetValue(L"Системная координата");
    VCalcOptions::Instance().GetVar(L"RA_XMLNAME_GUID").SetValue(L"Нет");
    // 4294967296 is one more than an unsigned 32-bit value can hold, and cut to 32 bits it would
    // become 0. The words nan and inf can pass a parser of floating-point numbers, so a range
    // check has to stop them as well. Only 70100 names a frame.
    WriteXml("Тележка 1_12345_1.xml", "<Proezd><s syskoor=\"70100\"/><s syskoor=\"1e12\"/><s syskoor=\"4294967296\"/>"
                                      "<s syskoor=\"nan\"/><s syskoor=\"inf\"/></Proezd>");
    VModalDialogRecorder boxes;
    VLogCapture log;
    std::wstring errors;
    EXPECT_TRUE(ImportRaSleepers({VFileName(platform::ToWide(ridePath))}, errors));
    EXPECT_EQ(errors, L"");
    auto data = Saved({PRM_SLEEPERS});
    using R = std::vector<std::pair<std::uint64_t, float>>;
    EXPECT_EQ(Records(data->GetUgonList(PRM_SLEEPERS)), (R{{100, 0.0f}}));
    EXPECT_EQ(LastHistory(), L"Импорт шпал от Радиоавионики (всего 5; доб 1; проп 4)");
    // The log repeats the text as it stood in the XML, before any conversion.
    for (const wchar_t* text : {L"1e12", L"4294967296", L"nan", L"inf"})
        EXPECT_TRUE(log.HasStart(std::wstring(L"Неверная системная координата [") + text + L"] (")) << text;
}

// The ride called plain comes straight from the test kit, without the system coordinate. It must
// come first in the list, since the switch affects the rides after it.
TEST_F(RaXmlImport, ARideWithoutTheSystemCoordinateSwitchesTheRestOfTheRunToTrackCoordinates)
{
    VCalcOptions::Instance().GetVar(L"RA_COORD_TYPE").SetValue(L"Системная координата");
    VCalcOptions::Instance().GetVar(L"RA_XMLNAME_GUID").SetValue(L"Нет");
    const fs::path plain = folder.Path() / "plain.c4f";
    ride.Write(plain);
    // Both XML files carry both kinds of coordinate, so each record can be bound either way and
    // the result shows which way was used.
    WriteXml("plain.xml", "<Proezd><s km=\"100\" m=\"10\" syskoor=\"70001\"/></Proezd>");
    WriteXml("Тележка 1_12345_1.xml", "<Proezd><s km=\"100\" m=\"20\" syskoor=\"70500\"/></Proezd>");
    VModalDialogRecorder boxes;
    VLogCapture log;
    std::wstring errors;
    EXPECT_TRUE(ImportRaSleepers({VFileName(platform::ToWide(plain)), VFileName(platform::ToWide(ridePath))}, errors));
    EXPECT_EQ(errors, L"Не удалось загрузить системную координату из файла " + platform::ToWide(plain) + L"\n");
    const auto warnings = log.Texts(LogLevelWarn);
    // The switch is announced once for the run and not again for the second ride.
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), "Включен режим привязки к путевой координате!"), 1);
    using R = std::vector<std::pair<std::uint64_t, float>>;
    // Metre 20 decides: the system coordinate 70500 would have put the sleeper at frame 500.
    EXPECT_EQ(Records(Saved({PRM_SLEEPERS})->GetUgonList(PRM_SLEEPERS)), (R{{Frame(20), 0.0f}}));
    EXPECT_TRUE(boxes.GetDialogs().empty());
}

// A small JPEG of one colour, as the trolley attaches to a joint.
std::string JpegBase64()
{
    wxImage image(32, 24);
    image.SetRGB(wxRect(0, 0, 32, 24), 200, 40, 40);
    // wxImage can write a format only when its handler is registered, so this must come before
    // SaveFile.
    RegisterPictureHandlers();
    wxMemoryOutputStream out;
    EXPECT_TRUE(image.SaveFile(out, wxBITMAP_TYPE_JPEG));
    // The string gets its full size first, because CopyTo fills an existing buffer.
    std::string bytes(out.GetSize(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return Base64Encode(bytes);
}

// Binding after 120 m: the joints within 120 m of the first record bind by track coordinate, the farther ones by
// the system coordinate (which here is 1000 frames away from where their track coordinate lies).
TEST_F(RaXmlImport, GapsWriteTheJointFieldsTemperaturesAndPicturesOfEachRail)
{
    VCalcOptions::Instance().GetVar(L"RA_COORD_TYPE").SetValue(L"Системная координата после 120 м");
    // With frames of 0.25 m, metre 400 is frame 1600, so this is 70000 + 1000 + 1600 = 72600,
    // which names frame 2600.
    const std::string far = std::to_string(SysCoordBase + 1000 + Frame(400));
    // The near joints carry syskoor values from 1 to 5, which no frame has, so they can be bound
    // only by kilometre and metre. Two records are dropped, for a val of "bad" and for a left of
    // 7. The invalid temperature, the bad picture and the bolt value 9 cost their joints only that
    // one field.
    WriteXml("3f2a-ride.xml",
             "<Proezd>"
             "<j km=\"100\" m=\"10\" syskoor=\"1\" left=\"1\" temp=\"20\" gaptype=\"0\" val=\"-12\" "
             "nakltype=\"1\" nakl=\"2\" bolt=\"\" skrepl=\"\" shpal=\"\" epur=\"\" sneg=\"1\" "
             "diffelasticity=\"\"><p pic=\"" +
                 JpegBase64() +
                 "\"/></j>"
                 "<j km=\"100\" m=\"50\" syskoor=\"2\" left=\"1\" temp=\"150\" gaptype=\"2\" val=\"\">"
                 "<p pic=\"not*base64\"/></j>"
                 "<j km=\"100\" m=\"400\" syskoor=\"" +
                 far +
                 "\" left=\"1\" temp=\"30\" gaptype=\"1\" "
                 "val=\"8\"/>"
                 "<j km=\"100\" m=\"60\" syskoor=\"3\" left=\"0\" temp=\"5\" gaptype=\"0\" val=\"bad\"/>"
                 "<j km=\"100\" m=\"70\" syskoor=\"4\" left=\"7\" val=\"1\"/>"
                 "<j km=\"100\" m=\"80\" syskoor=\"5\" left=\"0\" temp=\"-5\" gaptype=\"0\" val=\"4\" "
                 "bolt=\"9\" epur=\"1\"/>"
                 "</Proezd>");
    VModalDialogRecorder boxes;
    VLogCapture log;
    std::wstring errors;
    EXPECT_TRUE(ImportRaGaps({VFileName(platform::ToWide(ridePath))}, errors));
    EXPECT_EQ(errors, L"");

    auto data = Saved({PRM_RA_ZAZOR_LEFT, PRM_RA_ZAZOR_RIGHT, PRM_RA_RAILGAP, PRM_RA_PICTURES});
    // The data set has no reader of the trolley's temperatures: their blocks are read as the file stores them.
    for (std::int32_t code : {PRM_RA_TEMP_LEFT, PRM_RA_TEMP_RIGHT})
        ASSERT_TRUE(data->GetParameter(code).Load(*data, GetParameterDataType(code)));
    // The positions of the kept joints: a, b and c on the left rail and r on the right. With
    // frames of 0.25 m they are 40, 200, 2600 and 320.
    const std::uint64_t a = Frame(10), b = Frame(50), c = Frame(400) + 1000, r = Frame(80);
    std::vector<std::pair<std::int64_t, float>> left, right;
    for (const VZazor& z : data->GetZazorList(PRM_RA_ZAZOR_LEFT).GetRecords())
        left.emplace_back(z.index, z.GetValue());
    for (const VZazor& z : data->GetZazorList(PRM_RA_ZAZOR_RIGHT).GetRecords())
        right.emplace_back(z.index, z.GetValue());
    using G = std::vector<std::pair<std::int64_t, float>>;
    // The sign of -12 is dropped, and the empty val of the second joint is stored as a gap of 0.
    EXPECT_EQ(left, (G{{a, 12.0f}, {b, 0.0f}, {c, 8.0f}}));
    EXPECT_EQ(right, (G{{r, 4.0f}}));

    const VFeatureMarkList& joints = data->GetRaRailgapList();
    // The joints of both rails are held in one list by frame and not in the order of the XML: the
    // right joint at 80 m stands last in the XML but is item 2 here, before the one at 400 m.
    ASSERT_EQ(joints.GetCount(), 4u);
    const VFeatureMark& first = joints.GetItem(0);
    EXPECT_EQ(first.index, static_cast<std::int64_t>(a));
    EXPECT_EQ(first.GetZazor(), 12);
    EXPECT_EQ(first.GetTemp(), 20);
    EXPECT_TRUE(first.IsLeft());
    EXPECT_EQ(first.GetNakl(), 2);
    // An attribute that is present but empty still has a meaning: an empty bolt reads as 1, while
    // empty skrepl, shpal and epur read as 0.
    EXPECT_EQ(first.GetBolt(), 1);
    EXPECT_EQ(first.GetSkrepl(), 0);
    EXPECT_EQ(first.GetShpal(), 0);
    EXPECT_EQ(first.GetEpur(), 0);
    EXPECT_TRUE(first.IsSneg());
    EXPECT_TRUE(first.HasDiffelasticity());
    // The temperature of 150 was refused, so this joint has none, although the joint itself is
    // kept.
    EXPECT_FALSE(joints.GetItem(1).HasTemp());
    EXPECT_EQ(joints.GetItem(1).GetZazor(), 0);
    EXPECT_FALSE(joints.GetItem(2).HasBolt());
    EXPECT_EQ(joints.GetItem(2).GetEpur(), 1);
    EXPECT_FALSE(joints.GetItem(2).IsLeft());

    // Left rail: 20 °C at a, 0 at b (its temperature was invalid), 30 °C at c; linear between them.
    const VParameter& tl = data->GetParameter(PRM_RA_TEMP_LEFT);
    EXPECT_FLOAT_EQ(tl.GetItem(a), 20.0f);
    // Halfway between 20 at a and 0 at b the line gives 10; halfway between 0 at b and 30 at c it
    // gives 15. The tolerance covers a midpoint that falls between two frames.
    EXPECT_NEAR(tl.GetItem((a + b) / 2), 10.0f, 0.1f);
    EXPECT_FLOAT_EQ(tl.GetItem(b), 0.0f);
    EXPECT_NEAR(tl.GetItem((b + c) / 2), 15.0f, 0.1f);
    EXPECT_FLOAT_EQ(tl.GetItem(c), 30.0f);
    // The series is not carried on past the last joint: one frame after c it is 0 again.
    EXPECT_FLOAT_EQ(tl.GetItem(c + 1), 0.0f);
    EXPECT_FLOAT_EQ(data->GetParameter(PRM_RA_TEMP_RIGHT).GetItem(r), -5.0f);

    const VPictureList& pictures = data->GetPictureList(PRM_RA_PICTURES);
    // Only the first joint keeps a picture, since the text of the second is not valid Base64.
    ASSERT_EQ(pictures.GetCount(), 1u);
    EXPECT_EQ(pictures.GetItem(0).index, static_cast<std::int32_t>(a));
    EXPECT_EQ(pictures.GetItem(0).type, 1);
    EXPECT_EQ(pictures.GetItem(0).dpp, 100u);
    EXPECT_EQ(pictures.GetItem(0).comment, L"image/png");
    // The 32 by 24 JPEG is stored as a PNG of 640 by 480, so the import decodes, enlarges and
    // encodes the picture anew.
    wxMemoryInputStream png(pictures.GetItem(0).data.data(), pictures.GetItem(0).data.size());
    wxImage image(png, wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(image.IsOk());
    EXPECT_EQ(image.GetSize(), wxSize(640, 480));

    EXPECT_TRUE(log.HasStart(L"Неверная температура [150] ("));
    EXPECT_TRUE(log.HasStart(L"Неверное изображение стыка ("));
    EXPECT_TRUE(log.HasStart(L"Неверная величина зазора [bad] ("));
    EXPECT_TRUE(log.HasStart(L"Неверная сторона нити [7] ("));
    EXPECT_TRUE(log.HasStart(L"Неверное отсутствие болтов [9] ("));
    EXPECT_EQ(LastHistory(), L"Импорт зазоров от Радиоавионики (всего 6; доб 4; проп 2)");
    ASSERT_EQ(boxes.GetDialogs().size(), 1u);
    EXPECT_EQ(boxes.GetDialogs()[0].title, L"Импорт зазоров завершен с ошибками");
}

// Each bad XML file is a failure of its ride, and the ride file stays byte for byte as it was.
TEST_F(RaXmlImport, AnXmlThatCannotBeUsedIsAFailureAndLeavesTheRideFileAsItWas)
{
    // One bad XML and the error text it must give. The declaration stands last and has a default,
    // so that most cases can leave it out.
    struct Case
    {
        std::string name;
        std::string xml; // empty: no file
        std::wstring error;
        std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    };
    const std::wstring xmlPath = platform::ToWide(folder.Path() / "3f2a-ride.xml");
    // A document's tree is built and freed one stack frame a level: 150,000 levels would end the program.
    const auto nested = [](const std::string& open, const std::string& close)
    {
        std::string text = "<Proezd>";
        for (int i = 0; i < 150000; ++i)
            text += open;
        for (int i = 0; i < 150000; ++i)
            text += close;
        return text + "</Proezd>";
    };
    const std::wstring tooDeep = L"Ошибка загрузки XML " + xmlPath + L": вложенность элементов глубже 256";
    const auto manyAttributes = []
    {
        // The names are numbered, because an element that repeats an attribute name is not
        // well-formed and would fail for that reason instead.
        std::string text = "<Proezd><j";
        for (int i = 0; i < 50000; ++i)
            text += " a" + std::to_string(i) + "=\"1\"";
        return text + "/></Proezd>";
    };
    // U+4E22 holds the byte of '"' in UTF-16: read as bytes, each '=' stood between quotes.
    const auto utf16Attributes = []
    {
        // The text starts with a byte order mark in the same byte order as the rest, which tells a
        // reader how to take the pairs of bytes. The character \x01 is only a placeholder in the
        // loop below and becomes U+4E22 in the text.
        std::u16string text = u"\uFEFF<Proezd><j";
        for (int i = 0; i < 50000; ++i)
            for (const char c : " a" + std::to_string(i) + "\x01=\"\x01\"")
                text += c == '\x01' ? u'\u4E22' : static_cast<char16_t>(c);
        text += u"/></Proezd>";
        return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
    };
    const auto declaredDefaults = []
    {
        // The element itself spells no attribute; all 50,000 would come from the defaults declared
        // in the document type.
        std::string text = "<!DOCTYPE Proezd [<!ATTLIST j";
        for (int i = 0; i < 50000; ++i)
            text += " a" + std::to_string(i) + " CDATA \"1\"";
        return text + ">]><Proezd><j/></Proezd>";
    };
    // The root PROEZD in capitals gets as far as the missing records, so the case of the root name
    // does not matter, while Ride is refused. The name \xC0 is a letter in windows-1251 but not
    // valid UTF-8 by itself, so the depth check has to follow the declared encoding.
    const std::vector<Case> cases{
        {"missing", "", L"Отсутствует XML-файл " + xmlPath},
        {"not XML", "<Proezd><unclosed></Proezd>", L"Ошибка загрузки XML " + xmlPath},
        {"wrong root", "<Ride><j km=\"100\" m=\"1\" left=\"1\" val=\"3\"/></Ride>",
         L"Неверный корневой тэг XML " + xmlPath},
        {"no records", "<PROEZD></PROEZD>", L"XML не содержит зазоров: " + xmlPath},
        {"150,000 levels", nested("<a>", "</a>"), tooDeep},
        {"150,000 levels of a Cyrillic name in windows-1251", nested("<\xC0>", "</\xC0>"), tooDeep,
         "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"},
        // No exchange format declares entities, one that opens an element it does not close least of all.
        {"150,000 levels after an entity that cannot be expanded", nested("<a>&e;", "</a>"),
         L"Ошибка загрузки XML " + xmlPath + L": " + InternalSubsetFailure,
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE Proezd [<!ENTITY e \"<x>\">]>\n"},
        // The document compares each attribute of an element with those before it: 25,000 took over a minute.
        {"an element of 50,000 attributes", manyAttributes(),
         L"Ошибка загрузки XML " + xmlPath + L": у элемента больше 500 атрибутов"},
        {"50,000 attributes in UTF-16", utf16Attributes(),
         L"Ошибка загрузки XML " + xmlPath + L": у элемента больше 500 атрибутов", ""},
        {"50,000 declared defaults", declaredDefaults(),
         L"Ошибка загрузки XML " + xmlPath + L": " + InternalSubsetFailure},
        // The parser once scanned the unfinished token again for every piece of the file it was handed.
        {"2 MiB of one unfinished token", "<Proezd><j km=\"100\">" + std::string(std::size_t{2} << 20, '7'),
         L"Ошибка загрузки XML " + xmlPath},
    };
    const std::string before = ReadFileBytes(ridePath);
    VModalDialogRecorder boxes;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The file of the case before must not stay, or a case without XML of its own would read
        // it.
        fs::remove(platform::ToPath(xmlPath));
        if (!c.xml.empty())
            folder.Write("3f2a-ride.xml", c.declaration + c.xml);
        std::wstring errors;
        // The clock starts after the XML is written, so only the import is measured.
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(ImportRaGaps({VFileName(platform::ToWide(ridePath))}, errors));
        // Each file reads in a time that grows with its size, far below this bound (the cases once took up to 40 s).
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        EXPECT_EQ(errors, c.error + L"\n");
        // The comparison stands inside EXPECT_TRUE, so a failure does not print the bytes of two
        // ride files.
        EXPECT_TRUE(ReadFileBytes(ridePath) == before);
    }
    EXPECT_TRUE(boxes.GetDialogs().empty());
}

// An import at the default folder of its kind makes that folder, for the user to put the XML files in, and looks
// for the ride's XML there.
TEST_F(RaXmlImport, EachImportAtItsDefaultFolderMakesTheFolderAndLooksThere)
{
    using VImport = bool (*)(const std::vector<VFileName>&, std::wstring&);
    // The three imports share one signature, so one loop can run each against its own folder
    // option.
    const std::pair<VImport, const wchar_t*> imports[] = {
        {&ImportRaBeaconShifts, L"RA_BEACONS_XML_FOLDER"},
        {&ImportRaSleepers, L"RA_SLEEPERS_XML_FOLDER"},
        {&ImportRaGaps, L"RA_ZAZ_XML_FOLDER"},
    };
    VCalcOptions& options = VCalcOptions::Instance();
    // Drops the temporary folders that SetUp had put into the options, so each import uses its
    // default one.
    options.SetDefaults();
    for (const auto& [import, key] : imports)
    {
        SCOPED_TRACE(WStringToUtf8(key));
        const fs::path defaultFolder = platform::ToPath(options.GetVar(key).GetDefault());
        std::wstring errors;
        // The new folder holds no XML for the ride, so the only ride fails and the import returns
        // false.
        EXPECT_FALSE(import({VFileName(platform::ToWide(ridePath))}, errors));
        EXPECT_EQ(errors, L"Отсутствует XML-файл " + platform::ToWide(defaultFolder / "3f2a-ride.xml") + L"\n");
        EXPECT_TRUE(fs::is_directory(defaultFolder));
    }
}

// A record whose system coordinate lies past the ride's last frame: it is logged and skipped, the ride keeps its other
// records and the next ride of the run is imported. (A system coordinate series longer than the ride is refused when
// the ride is loaded.)
TEST_F(RaXmlImport, ARecordBoundPastTheLastFrameIsSkippedAndTheRunGoesOn)
{
    VCalcOptions::Instance().GetVar(L"RA_COORD_TYPE").SetValue(L"Системная координата");
    std::uint64_t frames = 0;
    {
        // The inner scope closes the data set before the import opens the same file.
        VDataSet data;
        ASSERT_TRUE(data.Open(platform::ToWide(ridePath), VFileOpenMode::ReadWrite));
        frames = data.GetFrameCount();
        ASSERT_TRUE(data.Load(PRM_RA_SYSCOORD));
        VUlongParameter& sys = data.GetUlongParameter(PRM_RA_SYSCOORD);
        sys.Create(frames, 0, 0);
        for (std::uint64_t i = 0; i < sys.GetCount(); ++i)
            sys.GetItem(i) = SysCoordBase + static_cast<std::uint32_t>(i);
        data.MarkChanged(PRM_RA_SYSCOORD);
        ASSERT_TRUE(data.Save(L"")) << WStringToUtf8(data.GetLastError());
    }
    const fs::path second = folder.Path() / "second.c4f";
    WriteRide(second, L"second");
    // Frames run from 0 to frames - 1, so this value would be frame frames + 5 if the import only
    // subtracted the base.
    const std::string past = std::to_string(SysCoordBase + frames + 5);
    auto gap = [](const std::string& sys)
    { return "<j km=\"100\" m=\"1\" syskoor=\"" + sys + "\" left=\"1\" temp=\"20\" gaptype=\"0\" val=\"3\"/>"; };
    // The bad record comes first, so the good one at frame 100 also shows that reading goes on
    // after a skip. Kilometre and metre are the same in every record; only syskoor tells them
    // apart.
    WriteXml("3f2a-ride.xml", "<Proezd>" + gap(past) + gap("70100") + "</Proezd>");
    WriteXml("second.xml", "<Proezd>" + gap("70200") + "</Proezd>");
    VModalDialogRecorder boxes;
    VLogCapture log;
    std::wstring errors;
    EXPECT_TRUE(ImportRaGaps({VFileName(platform::ToWide(ridePath)), VFileName(platform::ToWide(second))}, errors));
    EXPECT_EQ(errors, L"");
    EXPECT_TRUE(log.Has(L"Не удалось найти индекс кадра по системной координате " + StringToWString(past)));
    EXPECT_EQ(LastHistory(), L"Импорт зазоров от Радиоавионики (всего 2; доб 1; проп 1)");
    // Reads the left gaps of any ride by its path, because Saved knows only the one at ridePath.
    auto gaps = [](const fs::path& path)
    {
        VDataSet data;
        EXPECT_TRUE(data.Open(platform::ToWide(path), VFileOpenMode::Read));
        EXPECT_TRUE(data.Load(PRM_RA_ZAZOR_LEFT));
        std::vector<std::int64_t> frames;
        for (const VZazor& gap : data.GetZazorList(PRM_RA_ZAZOR_LEFT).GetRecords())
            frames.push_back(gap.index);
        return frames;
    };
    EXPECT_EQ(gaps(ridePath), std::vector<std::int64_t>{100});
    EXPECT_EQ(gaps(second), std::vector<std::int64_t>{200});
    ASSERT_EQ(boxes.GetDialogs().size(), 1u) << "the warning of the first ride";
    EXPECT_EQ(boxes.GetDialogs()[0].title, L"Импорт зазоров завершен с ошибками");
}

TEST_F(RaXmlImport, ABadStartCoordinateEndsTheGapRunBeforeTheNextRideButSkipsOnlyItsRideOfSleepers)
{
    const fs::path second = folder.Path() / "second.c4f";
    WriteRide(second, L"second");
    // The kilometre x cannot be read, so there is no start from which to measure the 120 m that
    // this kind of binding needs.
    WriteXml("3f2a-ride.xml", "<Proezd><j km=\"x\" m=\"1\" syskoor=\"1\" left=\"1\" val=\"3\"/></Proezd>");
    WriteXml("second.xml", "<Proezd><j km=\"100\" m=\"1\" syskoor=\"1\" left=\"1\" val=\"3\"/></Proezd>");
    // Taken before both imports: the gap run must leave these bytes alone, and the sleeper run
    // must change them.
    const std::string before = ReadFileBytes(second);
    const std::vector<VFileName> files{VFileName(platform::ToWide(ridePath)), VFileName(platform::ToWide(second))};
    VModalDialogRecorder boxes;

    std::wstring errors;
    // Only the binding that changes after 120 m is used here, for both imports.
    VCalcOptions::Instance().GetVar(L"RA_COORD_TYPE").SetValue(L"Системная координата после 120 м");
    EXPECT_FALSE(ImportRaGaps(files, errors));
    EXPECT_EQ(errors, L"Неверная координата начала файла XML: неверный километр: x(" +
                          platform::ToWide(folder.Path() / "3f2a-ride.xml") + L")\n");
    EXPECT_TRUE(ReadFileBytes(second) == before);
    // The sleeper import skips only that ride.
    WriteXml("second.xml", "<Proezd><s km=\"100\" m=\"1\" syskoor=\"70004\"/></Proezd>");
    // Cleared so that the text printed on a failure comes from the sleeper import alone.
    errors.clear();
    EXPECT_TRUE(ImportRaSleepers(files, errors)) << WStringToUtf8(errors);
    EXPECT_FALSE(ReadFileBytes(second) == before);
    EXPECT_TRUE(boxes.GetDialogs().empty());
}
} // namespace
