/*
 * Feeds control packets as XML and JSON text to ReadControlPacket and checks the request that
 * comes back. The checks follow one path: was the text recognised, did it hold enough to act on,
 * does it start or stop a ride, and what ride description, settings and option values came out.
 * Missing fields are judged by the log, where a warning leaves the packet usable and an error
 * refuses it. The fixture supplies the settings the reading begins from and puts the shared
 * detection options back to defaults around the tests.
 */
#include "kesp/ui/ControlPacketRequest.h"

#include <gtest/gtest.h>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "calclib/options/VDetectOptions.h"
#include "kesp/acquisition/VKespConfig.h"
#include "kesp/acquisition/VKespRideDescr.h"

namespace
{
class ControlPacket : public testing::Test
{
protected:
    void SetUp() override
    {
        // The options are one instance for the whole process, so values left by another test would
        // otherwise reach this one.
        VDetectOptions::Instance().SetDefaults();
        VDetectOptions::SetInitialized();
    }
    void TearDown() override { VDetectOptions::Instance().SetDefaults(); }

    VControlPacketRequest Read(const std::string& utf8) { return ReadControlPacket(Utf8(utf8), settings); }
    // Widens byte by byte, which is right for ASCII alone: a Cyrillic letter would fall apart into
    // two characters. Keep the packets in these tests ASCII.
    static std::wstring Utf8(const std::string& text) { return std::wstring(text.begin(), text.end()); }
    // The value the packet sets; the program's option itself is left to the window that takes the packet.
    static std::wstring Option(const VControlPacketRequest& request, const wchar_t* key)
    {
        return request.detectOptions.at(key);
    }

    // Handed to the reader by every Read; a test changes it first to see what the packet
    // overrides. Each test gets a new fixture, so changes do not carry over.
    VKespConfig settings;
    VLogCapture log;
};

std::string Xml(const std::string& fields)
{
    // The root name is also the first part of the paths in the log, as in
    // "registrationStart/seansID".
    return "<registrationStart>" + fields + "</registrationStart>";
}

// Leaves out the start metre and roadBaseID on purpose: the first must fall back to 0, the second
// must cost no more than a warning.
const std::string XmlStart = "<direction>12345</direction><putNumber>2</putNumber><startCOORD_KM>120</startCOORD_KM>"
                             "<startType>1</startType><kmChange>0</kmChange><Inst_num>2</Inst_num>"
                             "<RegStart>1</RegStart><seansID>S-1</seansID><seansFragID>F-1</seansFragID>";
} // namespace

TEST_F(ControlPacket, AnXmlStartWithoutTheStartMetreStartsAtMetreZero)
{
    // Set against what the packet gives, so that false in the description and true here together
    // prove that the reader changed a copy.
    settings.StartStation.value = true;
    const VControlPacketRequest request = Read(Xml(XmlStart));
    ASSERT_TRUE(request.recognised);
    // An assertion, not an expectation, because the description is dereferenced below.
    ASSERT_TRUE(request.sufficient);
    EXPECT_TRUE(request.Starts());
    const VKespRideDescr& d = *request.description;
    EXPECT_EQ(d.importFormat, L"xml");
    EXPECT_EQ(d.sourceKind, SourceNetwork);
    ASSERT_EQ(d.route.size(), 1U);
    EXPECT_EQ(d.route[0].dirWay->directionCode, L"12345");
    EXPECT_EQ(d.route[0].dirWay->wayNumber, L"2");
    EXPECT_EQ(d.startPosition.km, 120);
    EXPECT_EQ(d.startPosition.m, 0);
    // kmChange 0 means falling kilometres. The packet gives no end, so the end is the start plus
    // one step: 120 + (-1) = 119.
    EXPECT_EQ(d.kmDirection, -1);
    EXPECT_EQ(d.route[0].end->position.km, 119) << "one kilometre in the kilometre direction";
    EXPECT_EQ(d.rideKind, 4);
    EXPECT_TRUE(d.settings.StartFromButton.value);
    EXPECT_FALSE(d.settings.SensorCoord.value);
    EXPECT_FALSE(d.settings.StartStation.value);
    EXPECT_TRUE(settings.StartStation.value) << "the program's settings stay as they were";
    EXPECT_EQ(request.client.rideId, L"S-1");
    EXPECT_EQ(d.route[0].client.sessionId, L"F-1");
    EXPECT_EQ(Option(request, L"INSTRUCTION"), L"ЦП-617");
    VDetectOptions defaults;
    defaults.SetDefaults();
    // Comparing the whole option text catches a change to any option, not just to INSTRUCTION,
    // which the request carries in its own table.
    EXPECT_EQ(VDetectOptions::Instance().GetText(VLineEnd::Lf), defaults.GetText(VLineEnd::Lf))
        << "reading the packet leaves the program's options alone";
    EXPECT_TRUE(log.Has(LogLevelWarn, L"В управляющем файле XML не найдено поле: registrationStart/roadBaseID"));
}

TEST_F(ControlPacket, AnXmlStopWithoutItsSessionIsRefused)
{
    // The start metre and roadBaseID are absent here too, but the XML start above shows that they
    // do not block a packet. The missing seansID is what refuses this one, although seansFragID is
    // given.
    const VControlPacketRequest request =
        Read(Xml("<direction>1</direction><putNumber>1</putNumber><startCOORD_KM>1</startCOORD_KM>"
                 "<startType>0</startType><kmChange>1</kmChange><Inst_num>0</Inst_num><RegStart>0</RegStart>"
                 "<seansFragID>F</seansFragID>"));
    EXPECT_FALSE(request.sufficient);
    EXPECT_TRUE(log.Has(LogLevelError, L"В управляющем файле XML не найдено поле: registrationStart/seansID"));
    EXPECT_TRUE(log.Has(LogLevelError, L"Недостаточно данных для старта поездки"));
}

TEST_F(ControlPacket, TextsOfNeitherFormAreNotRecognised)
{
    // The last text is well-formed JSON, but an array and not the object a packet has to be.
    for (const char* text : {"", "   ", "hello", "[1,2]"})
    {
        SCOPED_TRACE(text);
        // Without the reset the message logged for the text before would satisfy the check for
        // this one.
        log.Reset();
        EXPECT_FALSE(Read(text).recognised);
        EXPECT_TRUE(log.Has(LogLevelError, L"Не опознанный формат посылки"));
    }
}

TEST_F(ControlPacket, JsonStartReadsTheRouteTheButtonsAndTheOptions)
{
    // Numbers arrive as strings. Two sections run from 120 km 500 m to 118 and on to 110, so the
    // falling kilometres alone give the direction -1. "Instr" and any database name are left out
    // to bring up their defaults.
    const VControlPacketRequest request = Read(
        R"({"common": {"guid": "G-7", "regStatus": "1", "route": [)"
        R"({"start_km": "120", "start_m": "500", "end_km": "118", "end_m": "0", "siteid": "17", "upnom": "12345",)"
        R"( "putnom": "1", "start_type": "1", "end_type": "0"},)"
        R"({"start_km": "118", "start_m": "0", "end_km": "110", "end_m": "0", "siteid": "17", "upnom": "12346",)"
        R"( "putnom": "2", "start_type": "0", "end_type": "1"}]},)"
        R"("ombrik": {"ride": "2", "start": "0", "bindpk": [{"button": "0"}, {"button": "2"}], "repway": "4",)"
        R"( "zeroLiner": "7"}})");
    ASSERT_TRUE(request.sufficient) << testing::PrintToString(log.Texts(LogLevelError));
    const VKespRideDescr& d = *request.description;
    EXPECT_EQ(request.databaseId, L"default");
    EXPECT_EQ(request.client.rideId, L"G-7");
    ASSERT_EQ(d.route.size(), 2U);
    EXPECT_EQ(d.kmDirection, -1);
    EXPECT_EQ(d.startPosition.km, 120);
    EXPECT_EQ(d.startPosition.m, 500);
    // Point type "1" reads as a switch and "0" as an arbitrary point, at either end of a section.
    EXPECT_EQ(d.route[0].start->kind, PointSwitch);
    EXPECT_EQ(d.route[0].end->kind, PointArbitrary);
    EXPECT_EQ(d.route[1].dirWay->directionCode, L"12346");
    EXPECT_EQ(d.route[1].dirWay->roadNumber, L"17");
    EXPECT_EQ(d.route[1].end->kind, PointSwitch);
    EXPECT_EQ(d.rideKind, 2);
    // The buttons of bindpk add up: "0" turns on StartKMS and "2" StartSwitch. No entry concerns
    // StartStation, so it must equal the value passed in.
    EXPECT_TRUE(d.settings.StartKMS.value);
    EXPECT_TRUE(d.settings.StartSwitch.value);
    EXPECT_EQ(d.settings.StartStation.value, settings.StartStation.value) << "left as it was";
    EXPECT_FALSE(d.settings.ImmediateChroute.value);
    EXPECT_EQ(d.settings.ChrouteButton.value, 4);
    EXPECT_EQ(Option(request, L"INSTRUCTION"), L"ЦДИ-436/р");
    EXPECT_TRUE(log.Has(LogLevelWarn, L"В управляющей посылке не указана инструкция (по умолчанию 436)"));
    VDetectOptions defaults;
    defaults.SetDefaults();
    EXPECT_EQ(Option(request, L"PASSPORT"), defaults.GetVar(L"PASSPORT").GetValue()) << "zero line 7 keeps the default";
}

TEST_F(ControlPacket, RouteExitButtonAndBindingButtonByTheirValues)
{
    struct Case
    {
        // Spliced in before the closing braces of the "ombrik" object, so it needs no comma at
        // either end.
        std::string ombrik;
        bool immediate;
        std::int32_t button;
        bool kms;
        bool sw;
    };
    // A repway of "-1", a "5" and a missing one all give the immediate exit with button 1, while
    // "0" is taken as a button. bindpk may be an object or a bare string; without it StartKMS is
    // on and StartSwitch off.
    const std::vector<Case> cases{
        {R"("repway": "-1", "bindpk": {"button": "2"})", true, 1, false, true},
        {R"("repway": "5", "bindpk": "0")", true, 1, true, false},
        {R"("repway": "0")", false, 0, true, false},
        {R"("bindpk": {"button": "2"})", true, 1, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ombrik);
        // The route is a single object here, not an array, and is accepted as one section; 1 km to
        // 2 km gives the direction 1.
        const VControlPacketRequest request =
            Read(R"({"common": {"guid": "G", "regStatus": "1", "route": {"start_km": "1", "start_m": "0",)"
                 R"( "end_km": "2", "end_m": "0", "siteid": "1", "upnom": "1", "putnom": "1", "start_type": "0",)"
                 R"( "end_type": "0"}}, "ombrik": {"start": "1", "Instr": "2", )" +
                 c.ombrik + "}}");
        ASSERT_TRUE(request.sufficient);
        const VKespConfig& s = request.description->settings;
        EXPECT_EQ(s.ImmediateChroute.value, c.immediate);
        EXPECT_EQ(s.ChrouteButton.value, c.button);
        EXPECT_EQ(s.StartKMS.value, c.kms);
        EXPECT_EQ(s.StartSwitch.value, c.sw);
        EXPECT_EQ(request.description->kmDirection, 1);
        EXPECT_EQ(Option(request, L"INSTRUCTION"), L"ЦП-617");
    }
}

TEST_F(ControlPacket, AJsonStopNeedsTheGuid)
{
    // The two packets differ in the guid alone, so it decides. A stop needs no route, and its
    // description exists with an empty one.
    EXPECT_FALSE(Read(R"({"common": {"regStatus": "0"}, "ombrik": {}})").sufficient);
    EXPECT_TRUE(log.Has(LogLevelError, L"В управляющей посылке не указан GUID"));
    const VControlPacketRequest stop = Read(R"({"common": {"guid": "G", "regStatus": "0"}, "ombrik": {}})");
    EXPECT_TRUE(stop.sufficient);
    EXPECT_FALSE(stop.Starts());
    EXPECT_TRUE(stop.description->route.empty());
}
