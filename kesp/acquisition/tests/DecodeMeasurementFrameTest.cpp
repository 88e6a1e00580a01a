/*
 * Decodes synthetic measurement frames and checks the resulting record field by field, then its
 * conversion into the chain record. A test writes raw values at InmFrame offsets, passes the
 * frame's view to the decoder and compares values together with their validity flags. Out-of-range
 * input is expected to be bounded and flagged rather than dropped, and fields that a format
 * version lacks must keep their start state. Some results also depend on process-wide calculation
 * options, which the two guard classes set for a scope and reset afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "c4flib/VInmFrame.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/options/VCalcOptions.h"
#include "kesp/acquisition/DecodeMeasurementFrame.h"
#include "kesp/acquisition/tests/VTestFrames.h"

namespace
{

using Record = VKespImportedParameter;
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// A channel the decoder hasn't touched carries both flags, so its start value can't be taken for a
// measurement.
void ExpectStartState(const VConstValueChecker& checked, float value = 0)
{
    EXPECT_EQ(checked.value, value);
    EXPECT_TRUE(checked.inCorrupt);
    EXPECT_TRUE(checked.corrupt);
}

// A decoded channel has both flags written alike, so a valid one differs from the start state even
// when its value is 0.
void ExpectStored(const VConstValueChecker& checked, float value, bool invalid = false)
{
    EXPECT_EQ(checked.value, value);
    EXPECT_EQ(checked.inCorrupt, invalid);
    EXPECT_EQ(checked.corrupt, invalid);
}

// A calculation option set for one test and put back after it.
class VOptionOverride
{
public:
    // Members are initialised in order of declaration, so the option must stay declared before the
    // saved text that is read from it. With nested overrides of one key the inner guard is
    // destroyed first and brings back the outer guard's value.
    VOptionOverride(const wchar_t* key, const wchar_t* value)
        : option(VCalcOptions::Instance().GetVar(key)), saved(option.GetValue())
    {
        option.SetValue(value);
    }
    ~VOptionOverride() { option.SetValue(saved); }

private:
    VOptionVar& option;
    std::wstring saved;
};

// The developer option PPR_ONLY for one test.
class VPprOnly
{
public:
    // The end of the scope writes 0 rather than a remembered value, so an inner guard would switch
    // the option off for an outer one too.
    VPprOnly() { PPR_ONLY::Mutable().SetValue(1); }
    ~VPprOnly() { PPR_ONLY::Mutable().SetValue(0); }
};

} // namespace

TEST(DecodeMeasurementFrame, ChannelsAreBoundedAndFlagged)
{
    struct Case
    {
        const char* name;
        // A pointer to member lets one loop check any channel; the offset says where its raw value
        // goes in the frame.
        VConstValueChecker Record::*member;
        std::size_t offset;
        float raw;
        std::uint32_t mask;
        float value;
        bool invalid;
    };
    // Two ranges apply. Beyond the hard one the value is cut to the bound and flagged: a gauge of
    // 1600 becomes 1580. Between hard and soft it is kept but flagged: 1500 stays 1500. NaN gets a
    // replacement that depends on the channel: 1520 for the gauge, 0 for the pit, -1 for the gap.
    // A set corrupt bit raises the flag and leaves the value alone. Gaps are rounded to whole
    // numbers, 2.4 to 2 and 2.5 to 3. The mask 0xFFFFDFFF has each bit but the course's 0x2000,
    // which shows that no other bit touches that channel.
    const std::vector<Case> cases = {
        {"NaN gauge", &Record::width, InmFrame::Width, NaN, 0, 1520, true},
        // A value at a hard bound is kept, and it lies outside the soft band.
        {"gauge at the hard minimum", &Record::width, InmFrame::Width, 1450, 0, 1450, true},
        {"gauge at the hard maximum", &Record::width, InmFrame::Width, 1580, 0, 1580, true},
        {"gauge below the hard minimum", &Record::width, InmFrame::Width, 1449.5f, 0, 1450, true},
        {"gauge above the hard maximum", &Record::width, InmFrame::Width, 1600, 0, 1580, true},
        {"gauge below the soft band", &Record::width, InmFrame::Width, 1500, 0, 1500, true},
        {"gauge above the soft band", &Record::width, InmFrame::Width, 1556, 0, 1556, true},
        {"gauge at the soft minimum", &Record::width, InmFrame::Width, 1505, 0, 1505, false},
        {"plain gauge", &Record::width, InmFrame::Width, 1520, 0, 1520, false},
        {"gauge with its corrupt bit", &Record::width, InmFrame::Width, 1520, 0x2, 1520, true},
        {"gauge with another bit", &Record::width, InmFrame::Width, 1520, 0x4, 1520, false},
        {"front gauge with its bit", &Record::widthFront, InmFrame::WidthFront, 1520, 0x4000, 1520, true},
        {"back gauge with its bit", &Record::widthBack, InmFrame::WidthBack, 1520, 0x100, 1520, true},
        {"wear below the soft band", &Record::wearLeft, InmFrame::WearLeft, -6, 0, -6, true},
        {"wear above the hard maximum", &Record::wearRight, InmFrame::WearRight, 300, 0, 250, true},
        {"wear with its bit", &Record::uniWear, InmFrame::Wear, 10, 0x10000, 10, true},
        {"pit beyond its range", &Record::pitLeft, InmFrame::PitLeft, -501, 0, -500, true},
        {"NaN pit", &Record::pitRight, InmFrame::PitRight, NaN, 0, 0, true},
        {"pit with its bit", &Record::pitRight, InmFrame::PitRight, 3, 0x80, 3, true},
        {"level with its bit", &Record::level, InmFrame::Level, 12, 0x4, 12, true},
        {"gradient with its bit", &Record::gradient, InmFrame::Grad, 1, 0x20, 1, true},
        {"rich with its bit", &Record::richRight, InmFrame::RichRight, 1, 0x800, 1, true},
        {"curvature with its bit", &Record::curv, InmFrame::Curv, 1, 0x1000, 1, true},
        {"course at its limit", &Record::kurs, InmFrame::Kurs, 15000, 0xFFFFDFFF, 15000, false},
        {"course with its bit", &Record::kurs, InmFrame::Kurs, 1, 0x2000, 1, true},
        {"temperature has no bit", &Record::tempLeft, InmFrame::TempLeft, 20, 0xFFFFFFFF, 20, false},
        {"temperature beyond its range", &Record::tempRight, InmFrame::TempRight, 101, 0, 100, true},
        {"heel beyond its range", &Record::kren, InmFrame::GyrKren, -1000, 0, -100, true},
        {"gap rounded down", &Record::zazorLeft, InmFrame::ZazorLeft, 2.4f, 0, 2, false},
        {"gap rounded up", &Record::zazorLeft, InmFrame::ZazorLeft, 2.5f, 0, 3, false},
        {"negative gap as it is", &Record::zazorRight, InmFrame::ZazorRight, -3, 0, -3, false},
        {"NaN gap", &Record::zazorRight, InmFrame::ZazorRight, NaN, 0, -1, true},
        {"gap beyond its range", &Record::zazorLeft, InmFrame::ZazorLeft, 600, 0, 500, true},
        {"gap with its bit", &Record::zazorRight, InmFrame::ZazorRight, 7, 0x200000, 7, true},
        {"magnetic gap rounded", &Record::magZazorLeft, InmFrame::MzLeft, 9.5f, 0, 10, false},
        {"magnetic gap with its bit", &Record::magZazorRight, InmFrame::MzRight, 5, 0x80000000, 5, true},
        {"magnetic gap with the other side's bit", &Record::magZazorLeft, InmFrame::MzLeft, 5, 0x80000000, 5,
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VTestFrame frame(9);
        // The plain gauge is written first, so a row about the gauge overwrites it and the other
        // rows keep a valid one.
        frame.Set(InmFrame::Width, 1520.0f).Set(c.offset, c.raw).Corrupt(c.mask);
        Record record;
        DecodeMeasurementFrameFields(record, frame.View());
        ExpectStored(record.*c.member, c.value, c.invalid);
        // A decoded 0 counts as one repeat and other values as none: the NaN pit stored as 0 gives
        // 1, a gauge of 1520 gives 0.
        EXPECT_EQ((record.*c.member).repeatCount, c.value == 0 ? 1u : 0u);
        // The mask is passed on as it came; a value flagged for its range doesn't add a bit to it.
        EXPECT_EQ(record.corruptMask, c.mask);
    }
}

TEST(DecodeMeasurementFrame, GpsAndPprBlocksAreBounded)
{
    struct Case
    {
        const char* name;
        int version;
        std::size_t offset;
        float raw;
        std::uint32_t mask;
        std::uint16_t corrPpr;
        std::size_t slot; // of the PPR part
        float value;
        bool invalid;
    };
    // Tilt and inclination are scaled by 100 before the range check: 0.1 gives 10, while 0.6 gives
    // 60 and is cut to 50. 3e38 times 100 exceeds the float range and must still end at 50. Bit
    // 0x8000 of the common mask spoils the PPR wear up to version 6; from version 7 the separate
    // CorrPpr word has a bit per channel instead, so the same 0x8000 is ignored.
    const std::vector<Case> cases = {
        {"tilt times 100", 6, InmFrame::PprNakLeft, 0.1f, 0, 0, 5, 10, false},
        {"tilt beyond its range", 6, InmFrame::PprNakRight, 0.6f, 0, 0, 6, 50, true},
        {"NaN inclination", 6, InmFrame::PprPodLeft, NaN, 0, 0, 3, 5, true},
        {"huge inclination", 6, InmFrame::PprPodRight, 3e38f, 0, 0, 4, 50, true},
        {"PPR gauge below the soft band", 6, InmFrame::PprWidth, 1500, 0, 0, 0, 1500, true},
        {"PPR wear with bit 0x8000 before version 7", 6, InmFrame::PprWearLeft, 4, 0x8000, 0, 1, 4, true},
        {"PPR face wear with bit 0x8000", 4, InmFrame::PprWearExtRight, 4, 0x8000, 0, 10, 4, true},
        {"bit 0x8000 means nothing from version 7", 7, InmFrame::PprWearLeft, 4, 0x8000, 0, 1, 4, false},
        {"PPR gauge with its own bit", 7, InmFrame::PprWidth, 1520, 0, 0x1, 0, 1520, true},
        {"PPR right wear with its own bit", 7, InmFrame::PprWearRight, 4, 0, 0x100, 2, 4, true},
        {"PPR left tilt with its own bit", 7, InmFrame::PprNakLeft, 0.01f, 0, 0x2, 5, 1, true},
        {"PPR non-working face with its own bit", 7, InmFrame::PprWearExtRight, 4, 0, 0x1000, 10, 4, true},
        {"PPR working face with the other side's bit", 7, InmFrame::PprWearIntLeft, 4, 0, 0x400, 7, 4, false},
        {"PPR face wear beyond its range", 9, InmFrame::PprWearIntRight, 201, 0, 0, 8, 200, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VTestFrame frame(static_cast<std::uint16_t>(c.version));
        frame.Set(InmFrame::PprWidth, 1520.0f).Set(c.offset, c.raw).Set(InmFrame::CorrPpr, c.corrPpr).Corrupt(c.mask);
        Record record;
        DecodeMeasurementFrameFields(record, frame.View());
        EXPECT_TRUE(record.ppr.present);
        // The scaling by 100 leaves float rounding, so the value is compared with a tolerance.
        EXPECT_NEAR(record.ppr.slots[c.slot].value, c.value, 1e-4);
        EXPECT_EQ(record.ppr.slots[c.slot].inCorrupt, c.invalid);
    }

    // GPS values are bounded too: a time of 2e9 is cut to 1e9 and flagged, and a NaN latitude
    // becomes 0 and is flagged. The longitude is compared exactly, which would fail if it passed
    // through a float on the way.
    VTestFrame frame(9);
    frame.Set(InmFrame::GpsTime, 2e9).Set(InmFrame::GpsLat, std::nan("")).Set(InmFrame::GpsLong, 0.6545)
        .Set(InmFrame::GpsAlt, -1000.0).Set<std::uint16_t>(InmFrame::GpsStat, 3);
    Record record;
    DecodeMeasurementFrameFields(record, frame.View());
    EXPECT_EQ(record.gpsTime.value, 1e9);
    EXPECT_TRUE(record.gpsTime.inCorrupt);
    EXPECT_EQ(record.gpsLatitude.value, 0);
    EXPECT_TRUE(record.gpsLatitude.inCorrupt);
    EXPECT_EQ(record.gpsLongitude.value, 0.6545);
    EXPECT_FALSE(record.gpsLongitude.inCorrupt);
    EXPECT_EQ(record.gpsAltitude.value, -1000);
    EXPECT_FALSE(record.gpsAltitude.inCorrupt);
    EXPECT_EQ(record.gpsStat, 3);
}

TEST(DecodeMeasurementFrame, EveryFormatVersionReadsItsOwnFields)
{
    // A frame with every versioned field set; each version reads the ones it carries.
    auto makeFrame = [](int version) {
        // The values are spelt in the types of their fields, as Set deduces its type from the
        // argument; a bare 1000 would be passed as an int.
        VTestFrame frame(static_cast<std::uint16_t>(version));
        frame.RideTime(1747200000)
            .Set(InmFrame::RaSysCoord, std::uint32_t{1000})
            .Set(InmFrame::Speed, 10.0f)
            .Set(InmFrame::KadrCode, std::int32_t{77})
            .Set(InmFrame::PprDpp, std::int32_t{5})
            .Set(InmFrame::Shnl02, 1.5f)
            .Set(InmFrame::Shnr15, 2.5f)
            .Set(InmFrame::RailLenLeft, 25.0f)
            .Set(InmFrame::RailLenRight, 12.5f)
            .Set(InmFrame::AccXLeft, 3.0f)
            .Set(InmFrame::AccZRight, 4.0f)
            .Set(InmFrame::RkvLeft, 4.0f)
            .Set(InmFrame::RkvRight, 6.0f)
            .Set(InmFrame::BkLeft, 5.0f)
            .Set(InmFrame::BkRight, -7.0f)
            .Set(InmFrame::WearVertLeft, 10.0f)
            .Set(InmFrame::WearVertRight, 40.0f)
            .Set(InmFrame::PprWearIntLeft, 3.0f)
            .Set(InmFrame::PprWidth, 1520.0f)
            .Set(InmFrame::Rfid, std::uint32_t{4242})
            .Set(InmFrame::VeltaTime, std::uint32_t{1747200001});
        return frame;
    };
    // The steps lie at versions 4, 5, 6, 8 and 9, and version 10 is expected to read as 9 does.
    for (int version = 0; version <= 10; ++version)
    {
        SCOPED_TRACE("version " + std::to_string(version));
        Record record;
        // The record is new for each version, so a field that isn't read shows its start state and
        // not the value of the version before. The temporary frame lives until the end of this
        // statement, long enough for its view.
        DecodeMeasurementFrameFields(record, makeFrame(version).View());
        EXPECT_TRUE(record.decoded);
        EXPECT_EQ(record.version, version);
        EXPECT_EQ(record.rfid, 4242u);
        EXPECT_EQ(record.veltaTime, 1747200001u);
        EXPECT_NE(record.localTime, 0u);
        EXPECT_TRUE(record.ppr.present);
        ExpectStored(record.ppr.slots[0], 1520);
        // The frame holds a ride time in old versions as well; before version 4 it must be ignored
        // and stay 0.
        EXPECT_EQ(record.rideTime, version >= 4 ? 1747200000u : 0u);
        EXPECT_EQ(record.originalStream, version >= 4);
        EXPECT_EQ(record.raSysCoord, version >= 9 ? 1000u : 0u);
        // -1 is the start value of this field, while the one below starts at 0.
        EXPECT_EQ(record.pprKadrCode.value, version >= 5 ? 77 : -1);
        EXPECT_EQ(record.pprDpp.value, version >= 5 ? 5 : 0);
        // The PPR integers are taken without a check: their flags stay as they started.
        EXPECT_TRUE(record.pprKadrCode.inCorrupt);
        if (version >= 4)
            ExpectStored(record.ppr.slots[7], 3);
        else
            ExpectStartState(record.ppr.slots[7]);
        if (version >= 5)
        {
            ExpectStored(record.pprIznVertLeft, 10);
            ExpectStored(record.pprIznVertRight, 40, true); // above the soft band
        }
        else
        {
            ExpectStartState(record.pprIznVertLeft);
        }
        if (version >= 6)
        {
            ExpectStored(record.shnl02, 1.5f);
            ExpectStored(record.shnr15, 2.5f);
        }
        else
        {
            ExpectStartState(record.shnl02);
        }
        if (version >= 8)
        {
            ExpectStored(record.railLenLeft, 25);
            ExpectStored(record.railLenRight, 12.5f);
        }
        else if (version >= 4)
        {
            // From version 4 to 7 the decoder stores -1 with clear flags, although the frame holds
            // 25 and 12.5. That differs from versions before 4, where the channel isn't touched at
            // all.
            ExpectStored(record.railLenLeft, -1);
            ExpectStored(record.railLenRight, -1);
        }
        else
        {
            ExpectStartState(record.railLenLeft);
        }
        if (version >= 9)
        {
            ExpectStored(record.uskBuksXLeft, 3);
            ExpectStored(record.uskBuksZRight, 4);
        }
        else
        {
            ExpectStartState(record.uskBuksXLeft);
        }
        if (version >= 4)
        {
            ExpectStored(record.rkvLeft, 4);
            ExpectStored(record.rkvRight, 6);
            // Both bk channels change sign: 5 is stored as -5 and -7 as 7.
            ExpectStored(record.bkLeft, -5);
            ExpectStored(record.bkRight, 7);
        }
        else
        {
            ExpectStartState(record.rkvLeft);
            ExpectStartState(record.bkRight);
        }
    }
}

TEST(DecodeMeasurementFrame, TheVersionWordCarriesTheStreamInItsTopBit)
{
    for (const bool original : {true, false})
    {
        SCOPED_TRACE(original);
        // The stream bit must not leak into the number: the version reads 9 with the bit set and
        // without it.
        const Record record = DecodeMeasurementFrame(VTestFrame(9, original).View());
        EXPECT_EQ(record.version, 9);
        EXPECT_EQ(record.originalStream, original);
    }
    // Version 3 has the top bit set here too; it is stripped from the number, but the stream is
    // still reported as not original.
    const Record old = DecodeMeasurementFrame(VTestFrame(3, true).View());
    EXPECT_EQ(old.version, 3);
    EXPECT_FALSE(old.originalStream);
}

TEST(DecodeMeasurementFrame, TheHeadIsReadAsItIsAndCountsAreBounded)
{
    struct Case
    {
        double wayPassed;
        float wayStep;
        std::int32_t computedDpp;
    };
    // The count is the way passed divided by the step, cut toward zero: 100.2 / 0.25 = 400.8 gives
    // 400. A step of 0 or NaN, or a NaN way, gives 0. A quotient too large for the type ends at
    // the nearest int32 limit, as converting it directly would be undefined.
    const std::vector<Case> cases = {
        {100, 0.25f, 400},
        {-100, 0.25f, -400},
        {100.2, 0.25f, 400},
        {100, 0, 0},
        {std::nan(""), 0.25f, 0},
        {1e300, 0.25f, std::numeric_limits<std::int32_t>::max()},
        {-1e300, 0.25f, std::numeric_limits<std::int32_t>::min()},
        {100, NaN, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.wayPassed) + " / " + std::to_string(c.wayStep));
        VTestFrame frame(9);
        // The negative speed and pulse count, the buttons and the mask are expected back
        // unchanged, without bounds or flags.
        frame.Set(InmFrame::WayPassed, c.wayPassed)
            .Set(InmFrame::WayStep, c.wayStep)
            .Set(InmFrame::AbsCoord, 12345.5)
            .Set(InmFrame::Speed, -42.5f)
            .Set(InmFrame::Dpp, std::int32_t{-7})
            .Buttons(0xA5C3)
            .Corrupt(0x12345678);
        const Record record = DecodeMeasurementFrame(frame.View());
        EXPECT_EQ(record.computedDpp, c.computedDpp);
        EXPECT_EQ(record.absCoord, 12345.5);
        EXPECT_EQ(record.speed, -42.5f);
        EXPECT_EQ(record.dpp, -7);
        EXPECT_EQ(record.buttons, 0xA5C3);
        EXPECT_EQ(record.corruptMask, 0x12345678u);
        // The frame doesn't supply these two; they keep their start values for the caller to fill
        // in.
        EXPECT_EQ(record.frameIndex, 0);
        EXPECT_FALSE(record.onSideway);
    }
}

TEST(DecodeMeasurementFrame, TheSystemCoordinateTakesTheOffsetOfTheDirection)
{
    // The option text has a decimal comma, and the fraction doesn't reach the whole coordinate:
    // 1000 + 10.75 gives 1010.
    const VOptionOverride positive(L"RA_COORD_OFFSET_POSITIVE_SPEED", L"10,75");
    const VOptionOverride negative(L"RA_COORD_OFFSET_NEGATIVE_SPEED", L"20");
    struct Case
    {
        std::uint32_t raw;
        float speed;
        std::uint32_t expected;
    };
    // A speed of 0 or more adds the positive offset, otherwise the negative one is subtracted:
    // 1000 - 20 = 980. NaN fails the comparison with 0 and so goes with the negative direction. 5
    // - 20 ends at 0, and the largest value stays where it is.
    const std::vector<Case> cases = {
        {1000, 5, 1010},
        {1000, 0, 1010},
        {1000, -1, 980},
        {1000, NaN, 980},
        // Bounded to the unsigned range, never wrapped.
        {5, -1, 0},
        {0xFFFFFFFFu, 5, 0xFFFFFFFFu},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.raw) + " at " + std::to_string(c.speed));
        VTestFrame frame(9);
        frame.Set(InmFrame::RaSysCoord, c.raw).Set(InmFrame::Speed, c.speed);
        EXPECT_EQ(DecodeMeasurementFrame(frame.View()).raSysCoord, c.expected);
    }
    // A changed option is seen by the next frame.
    const VOptionOverride changed(L"RA_COORD_OFFSET_POSITIVE_SPEED", L"1");
    VTestFrame frame(9);
    frame.Set(InmFrame::RaSysCoord, std::uint32_t{1000}).Set(InmFrame::Speed, 5.0f);
    // 1000 + 1 = 1001, so the offset is read from the option again and not kept from the frames
    // decoded above.
    EXPECT_EQ(DecodeMeasurementFrame(frame.View()).raSysCoord, 1001u);
}

TEST(DecodeMeasurementFrame, ThePprOnlyDecoderMarksTheMainSystem)
{
    // With a zero offset the coordinate comes out as the raw 500, leaving the version as the one
    // thing that decides it.
    const VOptionOverride positive(L"RA_COORD_OFFSET_POSITIVE_SPEED", L"0");
    for (const int version : {3, 6, 7, 8, 9})
    {
        SCOPED_TRACE("version " + std::to_string(version));
        VTestFrame frame(static_cast<std::uint16_t>(version));
        frame.Set(InmFrame::Width, 1520.0f)
            .Set(InmFrame::Level, 5.0f)
            .Set(InmFrame::GpsLong, 0.6)
            .Set(InmFrame::PprWidth, 1530.0f)
            .Set(InmFrame::PprWearExtLeft, 2.0f)
            .Set(InmFrame::Shnl07, 0.5f)
            .Set(InmFrame::RaSysCoord, std::uint32_t{500})
            .Set(InmFrame::Rfid, std::uint32_t{99})
            .Set(InmFrame::WayPassed, 10.0)
            .Set(InmFrame::WayStep, 0.5f)
            .Buttons(0xFFFF)
            .Corrupt(0x00000001);
        // Declared outside the block so that it outlives the option, which has to be off again
        // before the full decoder runs on the same frame at the end of the loop.
        Record record;
        {
            const VPprOnly pprOnly;
            record = DecodeMeasurementFrame(frame.View());
        }
        // The result has the bits of the main channels set, such as 0x2 for the gauge, 0x4 for the
        // level and 0x2000 for the course. Bit 0x8000 stays clear, as up to version 6 it would
        // spoil the PPR wear.
        EXPECT_EQ(record.corruptMask, 0xC0377FE7u);
        // The frame has all sixteen button bits set, so the result shows directly which of them
        // this decoder lets through.
        EXPECT_EQ(record.buttons, 0x9F40);
        EXPECT_EQ(record.computedDpp, 20);
        // The frame does hold a gauge of 1520 and a level of 5; in this mode they must not reach
        // the record.
        ExpectStartState(record.width);
        ExpectStartState(record.level);
        ExpectStartState(record.zazorLeft);
        EXPECT_EQ(record.rfid, 0u);
        // GPS is still decoded, unlike the tag code above, which stays 0 despite the 99 in the
        // frame.
        EXPECT_EQ(record.gpsLongitude.value, 0.6);
        EXPECT_TRUE(record.decoded);
        ExpectStored(record.ppr.slots[0], 1530);
        if (version >= 4)
            ExpectStored(record.ppr.slots[9], 2);
        else
            ExpectStartState(record.ppr.slots[9]);
        if (version >= 6)
            ExpectStored(record.shnl07, 0.5f);
        // The PPR-only decoder carries the system coordinate from version 7, the full one from 9.
        EXPECT_EQ(record.raSysCoord, version >= 7 ? 500u : 0u);
        // The same frame through the full decoder: versions 7 and 8 give 500 above and 0 here.
        EXPECT_EQ(DecodeMeasurementFrame(frame.View()).raSysCoord, version >= 9 ? 500u : 0u);
    }
}

TEST(DecodeMeasurementFrame, TheStartStateIsTheDecodersOwn)
{
    const Record record;
    EXPECT_FALSE(record.decoded);
    EXPECT_EQ(record.gpsStat, 0xFFFF);
    ExpectStartState(record.width);
    EXPECT_EQ(record.width.paramCode, PRM_WIDTH);
    ExpectStartState(record.zazorLeft);
    EXPECT_EQ(record.zazorLeft.paramCode, PRM_ZAZOR_LEFT);
    EXPECT_EQ(record.bkRight.paramCode, PRM_BK_RIGHT);
    // A code of 0 means the channel has no parameter assigned to it.
    EXPECT_EQ(record.uncoded1.paramCode, 0);
    EXPECT_EQ(record.pprKadrCode.value, -1);
    EXPECT_EQ(record.pprKadrCode.paramCode, PRM_PPR_KADR_CODE);
    EXPECT_FALSE(record.ppr.present);
    // PPR slots may start from a non-zero value, 1520 for the gauge and 5 for the left tilt, yet
    // both flags are set as elsewhere.
    ExpectStartState(record.ppr.slots[0], 1520);
    ExpectStartState(record.ppr.slots[5], 5);
    EXPECT_EQ(record.ppr.slots[5].paramCode, PRM_PPR_NAK_LEFT);
}

TEST(DecodeMeasurementFrame, TheChainRecordTakesTheStateButKeepsItsCodes)
{
    const VOptionOverride positive(L"RA_COORD_OFFSET_POSITIVE_SPEED", L"0");
    VTestFrame frame(9);
    frame.Set(InmFrame::Width, 1530.0f)
        .Set(InmFrame::ZazorLeft, 12.0f)
        .Set(InmFrame::MzRight, NaN)
        .Set(InmFrame::AccYRight, 2.5f)
        .Set(InmFrame::BkLeft, 1.0f)
        .Set(InmFrame::RailLenRight, 24.0f)
        .Set(InmFrame::WearVertLeft, 3.0f)
        .Set(InmFrame::GpsAlt, 150.0)
        .Set(InmFrame::KadrCode, std::int32_t{12})
        .Set(InmFrame::PprPodLeft, 0.02f)
        .Set(InmFrame::WayPassed, 250.0)
        .Set(InmFrame::WayStep, 0.25f)
        .Set(InmFrame::AbsCoord, 100250.0)
        .Set(InmFrame::Speed, 60.0f)
        .Set(InmFrame::Dpp, std::int32_t{1000})
        .Set(InmFrame::RaSysCoord, std::uint32_t{777})
        .Set(InmFrame::Rfid, std::uint32_t{31})
        .Set(InmFrame::VeltaTime, std::uint32_t{1747200009})
        .Set<std::uint16_t>(InmFrame::GpsStat, 2)
        .RideTime(1747200000)
        .Buttons(0x0102)
        .Corrupt(0x2);
    Record decoded = DecodeMeasurementFrame(frame.View());
    // The decoder leaves the index at 0, so it has to be set between decoding and conversion to
    // arrive as the frame number.
    decoded.frameIndex = 17;
    VKespParameter record = MakeKespParameter(decoded);
    // An untouched record is the reference for the parameter codes, which the conversion must not
    // overwrite.
    const VKespParameter fresh;

    EXPECT_TRUE(record.decoded);
    // The decoded absCoord lands in coordinate; the chain record's own absCoord is another member
    // and is checked to stay 0 further down.
    EXPECT_EQ(record.coordinate, 100250.0);
    EXPECT_EQ(record.wayPassed, 250.0);
    // 250 / 0.25 = 1000, the same number as the pulse count set in the frame.
    EXPECT_EQ(record.computedDpp, 1000);
    EXPECT_EQ(record.dpp, 1000u);
    EXPECT_EQ(record.raSysCoord, 777u);
    EXPECT_EQ(record.rfidCode, 31);
    EXPECT_EQ(record.veltaTime, 1747200009u);
    EXPECT_EQ(record.measuringTime, 1747200000u);
    EXPECT_EQ(record.systemTime, decoded.localTime);
    EXPECT_EQ(record.formatVersion, 9);
    EXPECT_TRUE(record.originalStream);
    EXPECT_EQ(record.frameNumber, 17u);
    EXPECT_EQ(record.speed, 60.0f);
    EXPECT_EQ(record.gpsState, 2);
    EXPECT_EQ(record.corruptFlags, 0x2u);
    EXPECT_EQ(record.opMarkWord, 0x0102u);
    // The chain's own members stay as a fresh record has them.
    EXPECT_EQ(record.absCoord, 0.0);
    EXPECT_EQ(record.correctedCoord, 0.0);

    // Holds a reference into the decoded record, which therefore has to outlive the list.
    struct Channel
    {
        std::int32_t code;
        const VConstValueChecker& from;
    };
    const std::vector<Channel> channels = {
        {PRM_WIDTH, decoded.width},
        {PRM_ZAZOR_LEFT, decoded.zazorLeft},
        {PRM_MAG_ZAZOR_RIGHT, decoded.magZazorRight},
        {PRM_RAIL_LEN_RIGHT, decoded.railLenRight},
        {PRM_PPR_IZN_VERT_LEFT, decoded.pprIznVertLeft},
        {PRM_PPR_POD_LEFT, decoded.ppr.slots[3]},
        {PRM_SHNL02, decoded.shnl02},
    };
    for (const Channel& channel : channels)
    {
        SCOPED_TRACE(channel.code);
        // The slot is looked up by parameter code, so a channel copied to the wrong slot shows up
        // as a difference in value or flags.
        const VConstValueChecker& slot = record.Slot(channel.code);
        EXPECT_EQ(slot.value, channel.from.value);
        EXPECT_EQ(slot.prevValue, channel.from.prevValue);
        EXPECT_EQ(slot.repeatCount, channel.from.repeatCount);
        EXPECT_EQ(slot.inCorrupt, channel.from.inCorrupt);
        EXPECT_EQ(slot.corrupt, channel.from.corrupt);
        // The code is compared with the fresh record and not with the decoded channel, as the two
        // may differ: the left gap has PRM_ZAZOR_LEFT in the decoded record and 0 here.
        EXPECT_EQ(slot.paramCode, fresh.Slot(channel.code).paramCode);
    }
    EXPECT_EQ(record.Slot(PRM_WIDTH).value, 1530);
    // The flag follows from bit 0x2 in the frame's mask; the value itself is carried over as read.
    EXPECT_TRUE(record.Slot(PRM_WIDTH).inCorrupt);
    EXPECT_EQ(record.Slot(PRM_ZAZOR_LEFT).value, 12);
    // The gap slots of the chain record carry no code, so the constant test never marks them.
    EXPECT_EQ(record.Slot(PRM_ZAZOR_LEFT).paramCode, 0);
    // The NaN written for the right magnetic gap was replaced by -1 in decoding, and the
    // conversion keeps both the replacement and its flag.
    EXPECT_EQ(record.Slot(PRM_MAG_ZAZOR_RIGHT).value, -1);
    EXPECT_TRUE(record.Slot(PRM_MAG_ZAZOR_RIGHT).inCorrupt);
    // 0.02 times 100 is 2 up to float rounding, hence the approximate comparison.
    EXPECT_FLOAT_EQ(record.Slot(PRM_PPR_POD_LEFT).value, 2);

    EXPECT_EQ(record.FindFloatSlot(PRM_USK_BUKS_Y_RIGHT)->value, 2.5f);
    // The sign was already reversed in decoding, 1 to -1, and must not be reversed a second time
    // by the conversion.
    EXPECT_EQ(record.FindFloatSlot(PRM_BK_LEFT)->value, -1.0f);
    EXPECT_EQ(record.GpsSlot(PRM_GPS_ALTITUDE).value, 150.0);
    EXPECT_FALSE(record.GpsSlot(PRM_GPS_ALTITUDE).inCorrupt);
    EXPECT_EQ(record.PprCodeSlot(PRM_PPR_KADR_CODE).value, 12);
    EXPECT_TRUE(record.ppr.present);
}
