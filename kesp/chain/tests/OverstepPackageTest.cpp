// The overstep packages for the incident service: their XML text, their file name, their status texts and the two
// local copies in real folders.

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "baselib/folders/VFileName.h"
#include "baselib/folders/tests/ProgramsAtOnce.h"
#include "baselib/folders/tests/SmallFileSystem.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/options/VExportOptions.h"
#include "calclib/overstep/VOverstepTypeNames.h"
#include "calclib/situation/VSituation.h"
#include "calclib/situation/VSituationOverstepLookups.h"
#include "kesp/chain/VExpressOverstep.h"
#include "kesp/chain/VOverstepPackage.h"
#include "kesp/chain/tests/RideFrames.h"

namespace
{
// An overstep as a detector leaves it: place, value, degree and speeds.
class PlacedOverstep : public VBasicOverstep
{
public:
    // Without a restriction the restriction speeds equal the normal ones, so it is the difference
    // between the two pairs that marks an overstep as restricting.
    PlacedOverstep(std::uint32_t type, std::int32_t km, float m, std::size_t overstepDegree, bool restricted)
    {
        kind = type;
        wayCoord = VWayCoord(km, m);
        coord = 1234.4;
        // The value less the norm gives the amplitude: 1562.5 - 1520 = 42.5.
        value = 1562.5;
        norma = 1520;
        length = 12;
        degree = overstepDegree;
        speeds = VSpeeds(120, 80);
        restrictionSpeeds = restricted ? VSpeeds(60, 40) : speeds;
    }
};

// Binary reading keeps the CR LF line ends and the byte order mark that the tests compare. A
// missing file reads as an empty string.
std::string Read(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

class OverstepPackage : public ::testing::Test
{
protected:
    // The ride begins the evening before the package is made, so a mix-up of the two dates shows
    // in the text. This assigns just the fields it names. When a test calls it again, rideKind and
    // sourceKind keep what an earlier case put there, so a new case that reads an attribute made
    // from them must set them itself.
    void SetUp() override
    {
        ResetDetectOptions();
        SetDetect(L"VPS_VENDOR", L"РАДИОАВИОНИКА");
        SetDetect(L"VPS_EKASUI", L"0042");
        // The name holds an ampersand, quotes and both angle brackets, so one attribute shows the
        // escaping of all of them.
        SetDetect(L"CHIEF", L"Иванов & \"Ко\" <гл>");
        VExportOptions::Instance().SetDefaults();
        VExportOptions::SetInitialized();
        package.created = VDateTime(2026, 3, 7, 9, 5, 4, 21);
        package.rideTime = VDateTime(2026, 3, 6, 22, 0, 0);
        package.directionCode = L"12345";
        package.pathText = L"1";
        package.siteId = L"77";
        package.pathId = L"900";
        package.overstep = boost::make_shared<PlacedOverstep>(1, 125, 643.8f, 3, true);
        package.latitude = 55.75;
        package.longitude = 37.5;
        package.latitudeValid = package.longitudeValid = true;
        package.packageNum = 7;
    }
    void TearDown() override
    {
        ResetDetectOptions();
        VExportOptions::Instance().SetDefaults();
    }
    static void SetDetect(const wchar_t* key, const wchar_t* value)
    {
        VDetectOptions::Instance().GetVar(key).SetValue(value);
    }
    // Reads the value of an attribute that starts a line after a tab. The 3 added to the length of
    // the name covers the tab, the equals sign and the opening quote. A missing attribute gives
    // "(none)", so it can be told from one that is present but empty. An escaped quote inside a
    // value does not end it, since it is written as &quot;.
    static std::wstring Line(const std::wstring& text, const std::wstring& attribute)
    {
        const std::size_t at = text.find(L"\t" + attribute + L"=\"");
        if (at == std::wstring::npos)
            return L"(none)";
        const std::size_t from = at + attribute.size() + 3;
        return text.substr(from, text.find(L'"', from) - from);
    }

    VOverstepPackage package;
    RideFrames frames{testkit::VSyntheticRide()};
};
} // namespace

TEST_F(OverstepPackage, TheTextHoldsThePackageLineByLineWithEveryValueEscaped)
{
    // The decode date is the day on which the text is written, so it cannot be a constant here.
    const VDateTime today = VDateTime::Now();
    wchar_t date[16];
    std::swprintf(date, 16, L"%02i.%02i.%04i", today.day, today.month, today.year);
    wchar_t id[32];
    // The package ID is the creation time in seconds times 100000, plus the package number, in
    // hexadecimal. The factor leaves five decimal digits for the number, so numbers below 100000
    // from different seconds never meet.
    std::swprintf(id, 32, L"%llx", static_cast<unsigned long long>(7 + package.created.ToTimeT() * 100000));
    // The run date comes from the ride time, while recID and time come from the creation time. In
    // recID the last part, 21, is filled to four digits: 20260307, 090504, 0021. The metre 643.8
    // is cut to 643 and not rounded. The speed limit is 40, the lower of the restriction speeds 60
    // and 40.
    const std::wstring expected =
        L"<?xml version=\"1.0\"?>\n"
        L"<OutFile nsiver=\"06.03.2026\">\n"
        L"<header Manufacture=\"5\"\n"
        L"\tPackageID=\"" + std::wstring(id) + L"\"\n"
        L"\tPackageNum=\"7\"\n"
        L"\tSiteID=\"77\"\n"
        L"\tcarID=\"0042\"\n"
        L"\tsoft=\"ПО Реального времени\"\n"
        L"\trunDate=\"06.03.2026\"\n"
        L"\tdecodeDate=\"" + std::wstring(date) + L"\"\n"
        L"\tdecoder=\"Иванов &amp; &quot;Ко&quot; &lt;гл&gt;\"\n"
        L"\tdecodePlaceID=\"0042\"\n"
        L"\tpathType=\"1\"\n"
        L"\tpathID=\"900\"\n"
        L"\tpathText=\"1\">\n"
        L"</header>\n"
        L"\n"
        L"<Incident recID=\"202603070905040021\"\n"
        L"\ttime=\"07.03.2026 09:05:04\"\n"
        L"\tstartKM=\"125\"\n"
        L"\tstartM=\"643\"\n"
        L"\tspan=\"0\"\n"
        L"\tdefectID=\"" + GetOverstepTypeEkasuiCode(1) + L"\"\n"
        L"\tDegree=\"3\"\n"
        L"\tSpeedLimit=\"40\"\n"
        L"\tLength=\"12\"\n"
        L"\tAmplitude=\"42.5\"\n"
        L"\tAbsolute=\"1562.5\"\n"
        L"\tCount=\"1\"\n"
        L"\tIgnore=\"0\"\n"
        L"\tSpecialization=\"0\"\n"
        L"\tLat=\"55.750000\"\n"
        L"\tLon=\"37.500000\"\n"
        L"\tBase64=\"\">\n"
        L"</Incident>\n"
        L"</OutFile>\n";
    EXPECT_EQ(package.WriteOverstepXmlPackage(), expected);
}

TEST_F(OverstepPackage, AttributesFollowTheOverstepTheRideAndTheOptions)
{
    struct Case
    {
        const char* name;
        // The change runs after SetUp and may alter the package or, as the vendor case does, the
        // options.
        std::function<void(VOverstepPackage&)> change;
        const wchar_t* attribute;
        const wchar_t* value;
    };
    // Some values are absent as a whole line and others are present but empty: type 0 has no
    // defectID line, while the unknown type 9999 has an empty one. A latitude of 5.5 is filled
    // with a blank to nine characters. Metres are cut toward zero, so 999.7 stays 999 and does not
    // become a full kilometre, and -0.5 gives 0. Ride kind 3 is written as specialization 2, and
    // kind 1 as 1.
    const std::vector<Case> cases = {
        {"type 0 has no defect code line",
         [](auto& p) { p.overstep = boost::make_shared<PlacedOverstep>(0, 125, 643.8f, 3, true); }, L"defectID",
         L"(none)"},
        {"a type the code table lacks", [](auto& p) { p.overstep = boost::make_shared<PlacedOverstep>(9999, 1, 1, 3, true); },
         L"defectID", L""},
        {"degree 0", [](auto& p) { p.overstep = boost::make_shared<PlacedOverstep>(1, 1, 1, 0, true); }, L"Degree", L""},
        {"no restriction", [](auto& p) { p.overstep = boost::make_shared<PlacedOverstep>(1, 1, 1, 3, false); },
         L"SpeedLimit", L""},
        {"no position: no latitude", [](auto& p) { p.latitudeValid = p.longitudeValid = false; }, L"Lat", L"(none)"},
        {"no position: no longitude", [](auto& p) { p.latitudeValid = p.longitudeValid = false; }, L"Lon", L"(none)"},
        {"a latitude under ten degrees fills nine characters", [](auto& p) { p.latitude = 5.5; }, L"Lat",
         L" 5.500000"},
        {"the vendor in other letter case", [](auto&) { SetDetect(L"VPS_VENDOR", L"Радиоавионика"); },
         L"Manufacture", L"(none)"},
        {"ride kind 3", [](auto& p) { p.rideKind = 3; }, L"Specialization", L"2"},
        {"ride kind 1", [](auto& p) { p.rideKind = 1; }, L"Specialization", L"1"},
        {"source kind 2", [](auto& p) { p.sourceKind = 2; }, L"pathType", L"0"},
        {"source kind 1", [](auto& p) { p.sourceKind = 1; }, L"pathType", L"1"},
        {"a metre of 999.7", [](auto& p) { p.overstep = boost::make_shared<PlacedOverstep>(1, 3, 999.7f, 3, true); },
         L"startM", L"999"},
        {"a metre of -0.5", [](auto& p) { p.overstep = boost::make_shared<PlacedOverstep>(1, 3, -0.5f, 3, true); },
         L"startM", L"0"},
        {"a way number with a quote", [](auto& p) { p.pathText = L"2\"a"; }, L"pathText", L"2&quot;a"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts from the standard package and options, so the change of the case before
        // does not mix with this one.
        SetUp();
        c.change(package);
        EXPECT_EQ(Line(package.WriteOverstepXmlPackage(), c.attribute), c.value);
    }
    SetUp();
    SetDetect(L"VPS_VENDOR", L"Радиоавионика");
    // This attribute follows a space and not a tab, so Line cannot read it, and the whole
    // beginning of the header is searched for. The vendor name is compared with its letter case:
    // the spelling in capitals gives 5 and this one gives 1.
    EXPECT_NE(package.WriteOverstepXmlPackage().find(L"<header Manufacture=\"1\"\n"), std::wstring::npos);
}

TEST_F(OverstepPackage, TheNameJoinsPlaceTypeValuesAndTime)
{
    package.overstep->AddPrefix(L"пр ");
    // After the place come the prefix, the short type name, the degree 3, the value 1562.5 and the
    // length 12. The time is written with dots, because a colon is not allowed in file names on
    // Windows.
    EXPECT_EQ(package.MakeOverstepPackageName(), L"12345-1 125KM 643M пр " + GetOverstepTypeShortName(1) +
                                                     L" 3 1562.5 12 2026-03-07 09.05.04.xml");
    EXPECT_EQ(package.GetSectionText(), L"12345-1");
}

TEST_F(OverstepPackage, StatusTexts)
{
    // The numbers 0 to 5 are the known statuses. A number on either side of that range gives an
    // empty text and no error.
    const std::vector<std::pair<std::int32_t, std::wstring>> cases = {
        {0, L"Не экспортировалось"}, {1, L"Экспортируется"},       {2, L"Сбой"},
        {3, L"Экспортировано (web)"}, {4, L"Экспортировано (ftp)"}, {5, L"Загрузка отключена"},
        {6, L""},                    {-1, L""}};
    for (const auto& [status, text] : cases)
    {
        package.status = status;
        EXPECT_EQ(package.GetStatusText(), text) << status;
    }
}

// The name is built from place, type, values and time to the second, so two such packages get the
// same one. The later package has to take a free name and must not replace the earlier file.
TEST_F(OverstepPackage, TwoCopiesAreStoredAndAPackageOfTheSameSecondAndPlaceKeepsTheFirst)
{
    TempFolder section;
    package.directionCode = L"12:34";
    StoreOverstepPackage(package, section.Wide());
    // The site is not part of the file name, so the twin gets the same name, and its site 78 shows
    // which file it went into.
    VOverstepPackage twin = package;
    twin.siteId = L"78";
    StoreOverstepPackage(twin, section.Wide());

    // The direction code 12:34 puts a colon into the name, so the name must be sanitized here in
    // the same way to find the files.
    const std::string name = WStringToUtf8(VFileName::SanitizeName(package.MakeOverstepPackageName()));
    ASSERT_EQ(name.find(':'), std::string::npos);
    const std::filesystem::path base = section.Path() / "Ограничения (XML)";
    const std::string ftp = Read(base / "Для FTP" / name);
    const std::string web = Read(base / "Для WEB-службы" / name);
    // Both files have CR LF where the text has a bare line feed. They differ in the byte order
    // mark, which only the copy for the web service begins with.
    std::string expected;
    for (const char c : WStringToUtf8(package.WriteOverstepXmlPackage()))
        expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(ftp, expected);
    EXPECT_EQ(web, "\xEF\xBB\xBF" + expected);

    // Cutting four characters takes off ".xml", so the second package is expected as "<name>
    // (2).xml" in both folders.
    const std::string second = name.substr(0, name.size() - 4) + " (2).xml";
    EXPECT_NE(Read(base / "Для FTP" / second).find("SiteID=\"78\""), std::string::npos);
    EXPECT_NE(Read(base / "Для WEB-службы" / second).find("SiteID=\"78\""), std::string::npos);
}

// Programs that store packages of one name (the same place, type and second) into one folder at once (two cars'
// computers on one share): each copy gets a name of its own, none replaces another's, and each program has its
// copies written.
TEST_F(OverstepPackage, PackagesOfOneNameStoredAtOnceByProgramsOfTheirOwnAreAllKept)
{
    TempFolder section;
    constexpr int programs = 6;
    // Each program puts its own number into the site, captures its own log and returns 1 if a save
    // failed. The results are therefore six zeros when every program could write its copies.
    const std::vector<int> codes = RunProgramsAtOnce(programs,
                                                     [&](int p)
                                                     {
                                                         VOverstepPackage own = package;
                                                         own.siteId = L"site " + std::to_wstring(p);
                                                         VLogCapture log;
                                                         StoreOverstepPackage(own, section.Wide());
                                                         return log.HasStart(L"Не удалось сохранить файл: ") ? 1 : 0;
                                                     });
    EXPECT_EQ(codes, std::vector<int>(programs, 0));
    for (const char* copies : {"Для FTP", "Для WEB-службы"})
    {
        SCOPED_TRACE(copies);
        // A multiset keeps repeated sites, so a package stored twice would be counted as 2 and
        // fail the check for exactly one.
        std::multiset<std::string> sites;
        std::size_t files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(section.Path() / "Ограничения (XML)" / copies))
        {
            ++files;
            const std::string text = Read(entry.path());
            const std::size_t at = text.find("SiteID=\"");
            ASSERT_NE(at, std::string::npos) << entry.path();
            // The 8 skips SiteID=" so that the search finds the closing quote. The piece kept has
            // no closing quote, as in SiteID="site 0, and the expected texts below are built the
            // same way.
            sites.insert(text.substr(at, text.find('"', at + 8) - at));
        }
        EXPECT_EQ(files, static_cast<std::size_t>(programs));
        for (int p = 0; p < programs; ++p)
            EXPECT_EQ(sites.count("SiteID=\"site " + std::to_string(p)), 1u) << p;
    }
}

TEST_F(OverstepPackage, TheLocalFolderOptionTakesTheCopiesAndAMissingWayCodeIsWarnedOf)
{
    TempFolder section;
    TempFolder local;
    // When this option is set it replaces the section folder as the base of both copies, so
    // nothing may appear in the section.
    VExportOptions::Instance().GetVar(L"REALTIME_LOCAL_DIRECTORY").SetValue(local.Wide());
    package.pathId.clear();
    VLogCapture log;
    StoreOverstepPackage(package, section.Wide());
    const std::string name = WStringToUtf8(package.MakeOverstepPackageName());
    EXPECT_TRUE(std::filesystem::exists(local.Path() / "Ограничения (XML)" / "Для FTP" / name));
    EXPECT_TRUE(std::filesystem::exists(local.Path() / "Ограничения (XML)" / "Для WEB-службы" / name));
    EXPECT_FALSE(std::filesystem::exists(section.Path() / "Ограничения (XML)"));
    // An empty path ID is no reason to hold the package back: the copies are written and the log
    // gets a warning.
    EXPECT_TRUE(log.Has(LogLevelWarn,
                        L"Отступление " + package.overstep->GetDescription() + L" не имеет кода ЕКАСУИ"));
}

TEST_F(OverstepPackage, ACopyThatCannotBeWrittenIsAnError)
{
    TempFolder section;
    // A file where the folder of the web copies should be.
    std::filesystem::create_directories(section.Path() / "Ограничения (XML)");
    // The stream is a temporary, so the file is written and closed at the end of this statement. A
    // plain file under that name keeps the folder from being created.
    std::ofstream(section.Path() / "Ограничения (XML)" / "Для WEB-службы") << "x";
    VLogCapture log;
    StoreOverstepPackage(package, section.Wide());
    // The copies are written independently: the failure of the web copy does not cost the FTP
    // copy, and the log still reports the error.
    EXPECT_TRUE(std::filesystem::exists(section.Path() / "Ограничения (XML)" / "Для FTP" /
                                        WStringToUtf8(package.MakeOverstepPackageName())));
    EXPECT_TRUE(log.HasStart(L"Не удалось сохранить файл: "));
}

// A package needs an overstep whose restriction speeds differ from its normal speeds. An express
// overstep, such as the gap one here, is left out.
TEST_F(OverstepPackage, OnlyRestrictingOverstepsOutsideTheExpressGroupsArePackaged)
{
    EXPECT_TRUE(NeedsOverstepPackage(PlacedOverstep(1, 1, 1, 3, true)));
    EXPECT_FALSE(NeedsOverstepPackage(PlacedOverstep(1, 1, 1, 3, false)));
    VPoint gap;
    gap.value = 30;
    // This has to come before the lookups are built, since they are made from the situation
    // instance that it installs.
    InstallRideSituation(frames);
    EXPECT_FALSE(NeedsOverstepPackage(VZazorExpress(gap, -1, VSituationOverstepLookups(VSituation::Instance()))));
}

// A package stored on a full disk is an error naming the full disk and leaves no file, half or whole, in either
// folder; once there is room again the next package takes the first name, which the failed one never held.
TEST_F(OverstepPackage, APackageStoredOnAFullDiskLeavesNoFileAndKeepsItsName)
{
    // The disk has 256 KiB, small enough to be filled quickly.
    SmallFileSystem disk(256 << 10);
    // Where such a file system cannot be mounted, the test is skipped with the reason and does not
    // fail.
    if (!disk.Mounted())
        GTEST_SKIP() << disk.SkipReason();
    const std::filesystem::path base = disk.Path() / "Ограничения (XML)";
    // The folders are made while there is still room, so what fails on the full disk is the
    // writing of the files. It also lets the check for empty folders run on folders that exist.
    std::filesystem::create_directories(base / "Для FTP");
    std::filesystem::create_directories(base / "Для WEB-службы");
    disk.Fill();
    {
        VLogCapture log;
        StoreOverstepPackage(package, platform::ToWide(disk.Path()));
        EXPECT_TRUE(log.HasStart(L"Не удалось сохранить файл: "));
        const std::vector<std::wstring> texts = log.Texts();
        // The system's own text for ENOSPC must be part of a logged message, so the log names the
        // full disk and not just a failed save.
        const std::wstring full = StringToWString(std::strerror(ENOSPC));
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                                [&full](const std::wstring& text) { return text.find(full) != std::wstring::npos; }));
    }
    for (const char* copies : {"Для FTP", "Для WEB-службы"})
        EXPECT_TRUE(std::filesystem::is_empty(base / copies)) << copies;
    disk.Unfill();
    // The same package is stored again. If the failed attempt had left even an empty file, this
    // one would get the name with " (2)".
    StoreOverstepPackage(package, platform::ToWide(disk.Path()));
    const std::string name = WStringToUtf8(VFileName::SanitizeName(package.MakeOverstepPackageName()));
    for (const char* copies : {"Для FTP", "Для WEB-службы"})
    {
        EXPECT_TRUE(std::filesystem::exists(base / copies / name)) << copies;
        // A default-constructed directory iterator marks the end, so the distance is the number of
        // entries: one file in each folder.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(base / copies), {}), 1) << copies;
    }
}
