// The parts of the SDMI export on test-kit rides: which files each packet holds and in which order, info.xml last,
// what is loaded and released, the boxes and log lines of missing parameters, the repair section of the parts
// after repair works, and the failures that leave a part without its packet.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <zip.h>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/platform/tests/RemovalRace.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/MarkedCurves.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/options/VExportOptions.h"
#include "calclib/options/tests/DefaultOptions.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/sdmi/VSDMI_Processor.h"
#include "uilib/sdmi/tests/SdmiFileReading.h"
#include "uilib/sdmi/tests/SdmiTestRide.h"
#include "uilib/sdmi/tests/SdmiZipCrypto.h"

namespace
{

// The entries of a packet in the archive's order, each with its content.
struct VPacketEntry
{
    std::string name;
    std::string content;
};

std::vector<VPacketEntry> ReadPacket(const std::wstring& path)
{
    std::vector<VPacketEntry> entries;
    int error = 0;
    zip_t* zip = zip_open(WStringToUtf8(path).c_str(), ZIP_RDONLY, &error);
    if (zip == nullptr)
        return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i)
    {
        zip_stat_t stat;
        zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &stat);
        std::string content(stat.size, '\0');
        if (zip_file_t* file = zip_fopen_index(zip, static_cast<zip_uint64_t>(i), 0))
        {
            zip_fread(file, content.data(), stat.size);
            zip_fclose(file);
        }
        entries.push_back({stat.name, content});
    }
    zip_discard(zip);
    return entries;
}

std::vector<std::string> Names(const std::vector<VPacketEntry>& entries)
{
    std::vector<std::string> names;
    for (const VPacketEntry& entry : entries)
        names.push_back(entry.name);
    return names;
}

bool Holds(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The position of the name in the list; the list's size when it is not there.
std::size_t IndexOf(const std::vector<std::string>& names, const std::string& name)
{
    return static_cast<std::size_t>(std::find(names.begin(), names.end(), name) - names.begin());
}

std::string Describe(const std::vector<VShownDialog>& boxes)
{
    std::string text;
    for (const VShownDialog& box : boxes)
        text += box.title.utf8_string() + ": " + box.message.utf8_string() + "\n";
    return text;
}

// A box as the parts show it: a warning with the OK button alone.
void ExpectWarningBox(const VShownDialog& box, const std::string& caption, const std::wstring& message)
{
    EXPECT_EQ(box.title.utf8_string(), caption);
    EXPECT_EQ(box.message.ToStdWstring(), message);
    EXPECT_NE(box.style & wxICON_WARNING, 0);
    EXPECT_NE(box.style & wxOK, 0);
    EXPECT_EQ(box.style & (wxCANCEL | wxYES_NO), 0);
}

// The reason the data set gives when the code does not load from the ride file.
std::wstring LoadError(const std::wstring& ride, std::int32_t code)
{
    VDataSet data;
    EXPECT_TRUE(data.Open(ride, VFileOpenMode::Read));
    EXPECT_FALSE(data.Load(code));
    return data.GetLastError();
}

// The option's value for the life of the test.
class VOptionValue
{
public:
    VOptionValue(VOptionSet& options, const wchar_t* key, const std::wstring& value)
        : var(options.GetVar(key)), before(var.GetValue())
    {
        var.SetValue(value);
    }
    ~VOptionValue() { var.SetValue(before); }
    VOptionValue(const VOptionValue&) = delete;
    VOptionValue& operator=(const VOptionValue&) = delete;

private:
    VOptionVar& var;
    std::wstring before;
};

// One ride exported as the command does it: the processor over a test-kit ride, staging in the test's own folder.
class VPartRun
{
public:
    // The kit's ride is set up first, then written and changed through the data set.
    explicit VPartRun(const std::function<void(VDataSet&)>& change = {},
                      const std::function<void(testkit::VSyntheticRide&)>& setUp = {})
    {
        EnsureWxStarted();
        if (setUp)
            setUp(test.ride);
        test.Write(change);
        processor = std::make_unique<VSDMI_Processor>(test.Path(), test.Output());
        processor->stagingFolder = test.Staging();
    }

    // Runs the part with every box recorded and answered OK; the boxes shown.
    std::vector<VShownDialog> Run(void (VSDMI_Processor::*part)())
    {
        VModalDialogRecorder boxes(wxID_OK);
        (processor.get()->*part)();
        return boxes.GetDialogs();
    }

    // The packet of the kind as the processor names it now.
    std::wstring PacketPath(const std::wstring& kind) const
    {
        return processor->outputFolder + processor->GetPacketName(kind) + L".zip";
    }

    // The files in the output folder.
    std::vector<std::string> Packets() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(platform::ToPath(test.Output())))
            names.push_back(entry.path().filename().string());
        return names;
    }

    // The names of the packet's entries. The packet holds the staged files in their order, info.xml last, of the
    // part's kind and data version 2, describing the files that the writers described.
    std::vector<std::string> CheckPacket(const std::wstring& kind) const
    {
        const std::vector<VPacketEntry> entries = ReadPacket(PacketPath(kind));
        const std::vector<std::string> names = Names(entries);
        EXPECT_FALSE(entries.empty()) << "no packet " << WStringToUtf8(PacketPath(kind));
        if (entries.empty())
            return names;
        std::vector<std::string> staged;
        for (const std::wstring& name : processor->stagedFiles)
            staged.push_back(WStringToUtf8(name));
        EXPECT_EQ(names, staged) << "the packet holds the staged files in their order";
        EXPECT_EQ(entries.back().name, "info.xml");
        const std::string& info = entries.back().content;
        EXPECT_NE(info.find("<dtype>" + WStringToUtf8(kind) + "</dtype>"), std::string::npos) << info;
        EXPECT_NE(info.find("<dver>2</dver>"), std::string::npos) << info;
        for (const VSDMI_FileDescription& file : processor->context.GetFiles())
            EXPECT_NE(info.find("<name>" + WStringToUtf8(file.fileName) + "</name>"), std::string::npos)
                << WStringToUtf8(file.fileName);
        return names;
    }

    VDataSet& Data() const { return *processor->dataSet; }

    SdmiTestRide test;
    std::unique_ptr<VSDMI_Processor> processor;
};

// The option sets as a program has them after its start; a test changes what it needs after this.
class SdmiParts : public testing::Test
{
protected:
    void SetUp() override { UseDefaultOptions(); }
};

const std::wstring AdditionalTapeMissing =
    L"Ошибка загрузки дополнительных параметров. Лента дополнительных параметров не выгружена.";

} // namespace

// A ride that was never evaluated has no oversteps: one box, neither deviations.csv nor kilometers.csv, but the
// tape of the standard gauge, the zero lines and the route; the tape channels are released, the additional tape
// (the test kit records no PPR channels) is logged as missing.
TEST_F(SdmiParts, GeometryWithoutOverstepsStillHasTheTapeZeroLinesAndRoute)
{
    const VOptionValue width(VDetectOptions::Instance(), L"WIDTH_SOURCE", L"стандарт");
    const VOptionValue wear(VDetectOptions::Instance(), L"WEAR_SOURCE", L"ППР по рабочей грани");
    VPartRun run;
    const VLogCapture log;
    const std::vector<VShownDialog> boxes = run.Run(&VSDMI_Processor::ExportGrk);
    ASSERT_EQ(boxes.size(), 1u) << Describe(boxes);
    ExpectWarningBox(boxes[0], "Ошибка", LoadError(run.test.Path(), PRM_OVRS3));
    EXPECT_TRUE(log.Has(LogLevelError, AdditionalTapeMissing));
    EXPECT_FALSE(run.processor->hasAdditionalTape);
    EXPECT_EQ(run.processor->wearCodeLeft, PRM_PPR_IZN_INT_LEFT);
    EXPECT_EQ(run.processor->wearCodeRight, PRM_PPR_IZN_INT_RIGHT);

    const std::vector<std::string> names = run.CheckPacket(L"grk");
    EXPECT_FALSE(Holds(names, "deviations.csv"));
    EXPECT_FALSE(Holds(names, "kilometers.csv"));
    ASSERT_TRUE(Holds(names, "tapeinfo.csv"));
    ASSERT_TRUE(Holds(names, "nullline.csv"));
    ASSERT_TRUE(Holds(names, "route.xml"));
    EXPECT_LT(IndexOf(names, "tapeinfo.csv"), IndexOf(names, "nullline.csv"));
    EXPECT_EQ(IndexOf(names, "nullline.csv") + 1, IndexOf(names, "route.xml"));
    EXPECT_EQ(IndexOf(names, "route.xml"), names.size() - 2);
    for (const std::int32_t code : {PRM_PIT_LEFT, PRM_PIT_RIGHT, PRM_RICH_LEFT, PRM_RICH_RIGHT})
        EXPECT_FALSE(run.Data().IsLoaded(code)) << code;
    EXPECT_FALSE(run.processor->HasStatus(1));
}

// The gauge chosen automatically needs the speed and both gauges, and the test kit records the standard gauge
// alone: logged, the four-line box, no tape at all, and the packet is made all the same.
TEST_F(SdmiParts, AutomaticGaugeWithoutTheBackGaugeWritesNoTape)
{
    const VOptionValue width(VDetectOptions::Instance(), L"WIDTH_SOURCE", L"авто");
    VPartRun run;
    const VLogCapture log;
    const std::vector<VShownDialog> boxes = run.Run(&VSDMI_Processor::ExportGrk);
    ASSERT_FALSE(boxes.empty());
    ExpectWarningBox(boxes.back(), "Ошибка",
                     L"Для автоматического определения источника ШК требуются\nСкорость вагона, ШК сзади и ШК "
                     L"спереди.\nЛента не выгружена.\n\nВы можете выбрать Источник ШК вручную в настройках "
                     L"расшифровки.");
    EXPECT_TRUE(log.Has(LogLevelError, L"Для автоматического определения источника ШК требуются Скорость вагона, ШК "
                                       L"сзади и ШК спереди. Лента не выгружена."));
    EXPECT_FALSE(log.Has(LogLevelError, AdditionalTapeMissing)) << "no tape, no additional tape either";
    const std::vector<std::string> names = run.CheckPacket(L"grk");
    EXPECT_FALSE(Holds(names, "tapeinfo.csv"));
    for (const std::string& name : names)
        EXPECT_FALSE(name.starts_with("tape_") || name.starts_with("add_tape_")) << name;
    EXPECT_TRUE(Holds(names, "nullline.csv"));
    EXPECT_TRUE(Holds(names, "route.xml"));
    EXPECT_FALSE(run.Data().IsLoaded(PRM_SPEED));
}

// Without a repair estimation: logged, the box "Ошибка загрузки ФПО" with the data set's reason, no deviations and
// no tape duplicates, but the tape, the zero lines and the packet named by the ride's bounds.
TEST_F(SdmiParts, GeometryAfterRepairWithoutEstimation)
{
    const VOptionValue width(VDetectOptions::Instance(), L"WIDTH_SOURCE", L"стандарт");
    const VOptionValue wear(VDetectOptions::Instance(), L"WEAR_SOURCE", L"ППР");
    VPartRun run;
    const VLogCapture log;
    const std::vector<VShownDialog> boxes = run.Run(&VSDMI_Processor::ExportGrkFpo);
    ASSERT_EQ(boxes.size(), 1u) << Describe(boxes);
    ExpectWarningBox(boxes[0], "Ошибка загрузки ФПО", LoadError(run.test.Path(), PRM_REPAIR_ESTIMATION));
    EXPECT_TRUE(log.Has(LogLevelError, L"Ошибка загрузки оценки ремонтов"));
    EXPECT_FALSE(run.processor->repair.set);
    EXPECT_EQ(run.processor->wearCodeLeft, PRM_PPR_IZN_LEFT);
    EXPECT_EQ(run.processor->wearCodeRight, PRM_PPR_IZN_RIGHT);
    EXPECT_TRUE(log.Has(LogLevelError, AdditionalTapeMissing));
    const std::vector<std::string> names = run.CheckPacket(L"grkfpo");
    EXPECT_FALSE(Holds(names, "deviations.csv"));
    EXPECT_FALSE(Holds(names, "kilometers.csv"));
    EXPECT_FALSE(Holds(names, "route.xml"));
    for (const std::string& name : names)
        EXPECT_FALSE(name.ends_with(".jpg")) << name;
    EXPECT_TRUE(Holds(names, "tapeinfo.csv"));
    EXPECT_EQ(IndexOf(names, "nullline.csv"), names.size() - 2);
}

// The repair section of the estimation: taken when all four bounds are there, into info.xml and the packet name;
// both parts clear its flag after their packets. Without "repair.end.m" nothing is
// taken and the packet carries the ride's bounds.
TEST_F(SdmiParts, RepairSectionOfTheEstimation)
{
    const VOptionValue width(VDetectOptions::Instance(), L"WIDTH_SOURCE", L"стандарт");
    struct Case
    {
        std::string name;
        bool withEndMetre;
        void (VSDMI_Processor::*part)();
        std::wstring kind;
        bool flagAfter;
    };
    const std::vector<Case> cases{
        {"geometry", true, &VSDMI_Processor::ExportGrkFpo, L"grkfpo", false},
        {"curves", true, &VSDMI_Processor::ExportCurvesFpo, L"ctrfpo", false},
        {"geometry without the end metre", false, &VSDMI_Processor::ExportGrkFpo, L"grkfpo", false},
        {"curves without the end metre", false, &VSDMI_Processor::ExportCurvesFpo, L"ctrfpo", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VPartRun run(
            [&c](VDataSet& data)
            {
                VTagTree& tree = data.GetRepairEstimation().tree;
                tree.SetInt(L"repair.start.km", 101);
                tree.SetDouble(L"repair.start.m", 250.4);
                tree.SetInt(L"repair.end.km", 103);
                if (c.withEndMetre)
                    tree.SetDouble(L"repair.end.m", 700.6);
                data.MarkChanged(PRM_REPAIR_ESTIMATION);
            });
        const std::vector<VShownDialog> boxes = run.Run(c.part);
        EXPECT_TRUE(boxes.empty()) << Describe(boxes);
        VSDMI_RepairSection& repair = run.processor->repair;
        EXPECT_EQ(repair.set, c.flagAfter);
        if (c.withEndMetre)
        {
            EXPECT_EQ(repair.startKm, 101);
            EXPECT_FLOAT_EQ(repair.startM, 250.4f);
            EXPECT_EQ(repair.endKm, 103);
            EXPECT_FLOAT_EQ(repair.endM, 700.6f);
        }
        // The packet was named while the flag was set.
        repair.set = c.withEndMetre;
        const std::string expected = WStringToUtf8(run.processor->GetPacketName(c.kind)) + ".zip";
        EXPECT_EQ(run.Packets(), std::vector<std::string>{expected});
        EXPECT_EQ(expected.find("_101_103_") != std::string::npos, c.withEndMetre) << expected;
        EXPECT_EQ(expected.ends_with("_250-701.zip"), c.withEndMetre) << expected;
        const std::vector<std::string> names = run.CheckPacket(c.kind);
        const std::vector<VPacketEntry> entries = ReadPacket(run.PacketPath(c.kind));
        ASSERT_FALSE(entries.empty());
        EXPECT_EQ(entries.back().content.find("<km_begin>101</km_begin>") != std::string::npos, c.withEndMetre);
        if (c.kind == L"grkfpo")
            EXPECT_TRUE(Holds(names, "deviations.csv"));
        else
            EXPECT_EQ(names, (std::vector<std::string>{"curvestable.csv", "element.csv", "picket.csv",
                                                       "wearsections.csv", "info.xml"}));
    }
}

// "Кривые" on a ride without curve marks: the box with the data set's reason, no file writer, and a "ctr" packet
// of info.xml alone describing no file; "Кривые (ФПО)" without a repair estimation: the box and nothing written.
TEST_F(SdmiParts, CurvePartsWithoutTheirData)
{
    VPartRun run;
    const std::vector<VShownDialog> shown = run.Run(&VSDMI_Processor::ExportCurves);
    ASSERT_EQ(shown.size(), 1u) << Describe(shown);
    ExpectWarningBox(shown[0], "Ошибка", LoadError(run.test.Path(), PRM_CURVE_MARKS));
    EXPECT_EQ(run.CheckPacket(L"ctr"), std::vector<std::string>{"info.xml"});
    EXPECT_TRUE(run.processor->context.GetFiles().empty());

    VPartRun fpo;
    const std::vector<VShownDialog> boxes = fpo.Run(&VSDMI_Processor::ExportCurvesFpo);
    ASSERT_EQ(boxes.size(), 1u) << Describe(boxes);
    ExpectWarningBox(boxes[0], "Ошибка загрузки ФПО", LoadError(fpo.test.Path(), PRM_REPAIR_ESTIMATION));
    EXPECT_TRUE(fpo.Packets().empty());
    EXPECT_TRUE(fpo.processor->stagedFiles.empty());
    EXPECT_FALSE(fpo.processor->repair.set);
}

// "Кривые" on the marked curves of the test kit: the four files in their order (the curve cards among them, as the
// curve table stages them), info.xml last, and the curve marks and the plan released.
TEST_F(SdmiParts, CurvePartOfMarkedCurves)
{
    const testkit::VSyntheticRide kit;
    VPartRun run(
        [&kit](VDataSet& data)
        {
            testkit::MarkPassportCurves(data, kit, kit.GetCurves());
            data.MarkChanged(PRM_CURVE_MARKS);
        });
    const std::vector<VShownDialog> boxes = run.Run(&VSDMI_Processor::ExportCurves);
    EXPECT_TRUE(boxes.empty()) << Describe(boxes);
    std::vector<std::string> files;
    for (const std::string& name : run.CheckPacket(L"ctr"))
        if (!name.ends_with(".jpg"))
            files.push_back(name);
    EXPECT_EQ(files, (std::vector<std::string>{"curvestable.csv", "element.csv", "picket.csv", "wearsections.csv",
                                               "info.xml"}));
    EXPECT_FALSE(run.Data().IsLoaded(PRM_CURVE_MARKS));
    EXPECT_FALSE(run.Data().IsLoaded(PRM_PLAN));
}

// The test kit records no ballast prism: two boxes, three warnings, nothing written and no packet.
TEST_F(SdmiParts, BallastScanWithoutEitherArm)
{
    VPartRun run;
    // What an earlier part left is forgotten even when this one writes nothing.
    run.processor->stagedFiles = {L"old.csv"};
    const VLogCapture log;
    const std::vector<VShownDialog> boxes = run.Run(&VSDMI_Processor::ExportBallastScan);
    ASSERT_EQ(boxes.size(), 2u) << Describe(boxes);
    for (const VShownDialog& box : boxes)
        EXPECT_EQ(box.title.utf8_string(), "Ошибка");
    EXPECT_EQ(log.Texts(LogLevelWarn),
              (std::vector<std::string>{"В файле C4F отсутствует левое плечо балластной призмы (отступления)",
                                        "В файле C4F отсутствует правое плечо балластной призмы (отступления)",
                                        "СДМИ: данные пространственного сканирования отсутствуют."}));
    EXPECT_TRUE(run.Packets().empty());
    EXPECT_TRUE(run.processor->stagedFiles.empty());
}

// Only the right prism arm: one box and one warning, then every ballast file in the packet's order.
TEST_F(SdmiParts, BallastScanWithTheRightArmAlone)
{
    VPartRun run(
        [](VDataSet& data)
        {
            // A shoulder of 450 mm everywhere, wider than the threshold of 400 mm: no overstep.
            VParameter& arm = data.GetParameter(PRM_BALLAST_ARM_RIGHT);
            arm.Create(data.GetAbsCoord().GetCount(), 0, 450.0f);
            arm.ResetCaches();
            data.MarkChanged(PRM_BALLAST_ARM_RIGHT);
        });
    const VLogCapture log;
    const std::vector<VShownDialog> boxes = run.Run(&VSDMI_Processor::ExportBallastScan);
    ASSERT_EQ(boxes.size(), 1u) << Describe(boxes);
    ExpectWarningBox(boxes[0], "Ошибка", LoadError(run.test.Path(), PRM_BALLAST_ARM_LEFT_OVERSTEPS));
    // The writers may warn of their own rows: only the part's warnings are counted.
    EXPECT_TRUE(log.Has(LogLevelWarn, L"В файле C4F отсутствует левое плечо балластной призмы (отступления)"));
    EXPECT_FALSE(log.Has(LogLevelWarn, L"В файле C4F отсутствует правое плечо балластной призмы (отступления)"));
    EXPECT_FALSE(log.Has(LogLevelWarn, L"СДМИ: данные пространственного сканирования отсутствуют."));
    EXPECT_EQ(run.CheckPacket(L"gbrt"),
              (std::vector<std::string>{"balastwsbp.csv", "balasthg.csv", "balastwbp.csv", "balastws.csv",
                                        "notgbrpl.csv", "pereezd.csv", "info.xml"}));
    EXPECT_FALSE(run.Data().IsLoaded(PRM_BALLAST_ARM_RIGHT_OVERSTEPS));
}

// The test kit records the speed but neither the comfort oversteps nor the accelerations: a box and a warning
// for each missing channel, no ride-comfort file, and a packet of info.xml alone; the speed is released.
TEST_F(SdmiParts, RideComfortWithoutAccelerations)
{
    VPartRun run;
    const bool curveMarks = run.Data().Load(PRM_CURVE_MARKS);
    run.Data().UnloadParameter(PRM_CURVE_MARKS);
    const VLogCapture log;
    const std::vector<VShownDialog> boxes = run.Run(&VSDMI_Processor::ExportRideComfort);
    std::vector<std::string> expected{
        "В файле C4F отсутствуют превышения порога показателя комфорта при дискретных событиях",
        "В файле C4F отсутствует ускорение вагона"};
    if (!curveMarks)
        expected.push_back("В файле C4F отсутствует разметка кривых");
    expected.push_back("В файле C4F отсутствует продольное ускорение вагона");
    EXPECT_EQ(log.Texts(LogLevelWarn), expected);
    EXPECT_EQ(boxes.size(), expected.size()) << Describe(boxes);
    EXPECT_EQ(run.CheckPacket(L"ikar"), std::vector<std::string>{"info.xml"});
    EXPECT_FALSE(run.Data().IsLoaded(PRM_SPEED));
    EXPECT_EQ(run.Data().IsLoaded(PRM_CURVE_MARKS), curveMarks) << "the curve marks stay as loaded";
}

// The KAPS part by its gap source and the option of the extended Радиоавионика gaps: the standard gaps of the test
// kit give s_zazor.csv and never rails.csv; the Радиоавионика gaps are missing on both sides (two boxes, two
// warnings naming the channels, no s_zazor.csv), and their extended data only asked for with the option "Да".
TEST_F(SdmiParts, KapsByGapSourceAndOption)
{
    struct Case
    {
        std::wstring source;
        std::wstring option;
        std::size_t boxes;
        bool gaps;
        bool railGapMissingLogged;
    };
    const std::vector<Case> cases{
        {L"стандарт", L"Да", 0, true, false},
        {L"Радиоавионика", L"Нет", 2, false, false},
        {L"Радиоавионика", L"Да", 2, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(WStringToUtf8(c.source + L" " + c.option));
        const VOptionValue source(VDetectOptions::Instance(), L"ZAZOR_SOURCE", c.source);
        const VOptionValue option(VExportOptions::Instance(), L"SDMI_KAPS_RA_RAILGAP", c.option);
        VPartRun run;
        const VLogCapture log;
        const std::vector<VShownDialog> boxes = run.Run(&VSDMI_Processor::ExportKaps);
        EXPECT_EQ(boxes.size(), c.boxes) << Describe(boxes);
        const std::vector<std::string> names = run.CheckPacket(L"kaps");
        std::vector<std::string> expected{"urran_wm2.csv", "urran_sleepers.csv", "beacons.csv", "info.xml"};
        if (c.gaps)
            expected.insert(expected.begin(), "s_zazor.csv");
        EXPECT_EQ(names, expected);
        EXPECT_EQ(log.Has(LogLevelError, L"В файле C4F отсутствует расширенные данные по зазорам от Радиоавионики"),
                  c.railGapMissingLogged);
        if (!c.gaps)
        {
            EXPECT_EQ(run.processor->gapSourceLeft, PRM_RA_ZAZOR_LEFT);
            EXPECT_TRUE(log.Has(LogLevelWarn, L"В файле C4F отсутствуют левые зазоры " +
                                                  GetParameterDisplayName(run.processor->gapSourceLeft)));
            EXPECT_TRUE(log.Has(LogLevelWarn, L"В файле C4F отсутствуют правые зазоры " +
                                                  GetParameterDisplayName(run.processor->gapSourceRight)));
        }
        for (const std::int32_t code :
             {run.processor->gapSourceLeft, run.processor->gapSourceRight, std::int32_t(PRM_BEACONS_LEFT),
              std::int32_t(PRM_BEACONS_RIGHT), std::int32_t(PRM_SLEEPER_LIST), std::int32_t(PRM_RA_RAILGAP)})
            EXPECT_FALSE(run.Data().IsLoaded(code)) << code;
    }
}

// The profile part on a ride whose profile channels are not all there: the box, no tapes.csv, and the files that
// do not need them in their order.
TEST_F(SdmiParts, ProfileWithoutItsTape)
{
    VPartRun run;
    const std::vector<VShownDialog> boxes = run.Run(&VSDMI_Processor::ExportProfile);
    const std::vector<std::string> names = run.CheckPacket(L"prof");
    ASSERT_FALSE(names.empty());
    // One box for the tape channels, one for the slopes by picket, as far as they are missing.
    const std::size_t missing = (Holds(names, "tapes.csv") ? 0u : 1u) + (Holds(names, "grlgprofpk.csv") ? 0u : 1u);
    EXPECT_EQ(boxes.size(), missing) << Describe(boxes);
    EXPECT_FALSE(Holds(names, "tapes.csv")) << "the test kit records no profile";
    EXPECT_EQ(IndexOf(names, "LSroug.csv"), names.size() - 2);
    for (const std::int32_t code : {PRM_JAGGY_PROFILE_OVERSTEP, PRM_IMPULSE_RIGHT_OVERSTEP15, PRM_PROFILE_SLOPE_PK})
        EXPECT_FALSE(run.Data().IsLoaded(code)) << code;
}

// A packet that cannot be created gives status 1 and the part goes on without an exception; a file that cannot be
// created ends the part with the writer's exception and without a packet.
TEST_F(SdmiParts, FailuresOfPacketAndFiles)
{
    {
        VPartRun run;
        run.processor->outputFolder = run.test.Output() + L"/gone/";
        static_cast<void>(run.Run(&VSDMI_Processor::ExportRideComfort));
        EXPECT_TRUE(run.processor->HasStatus(VSDMI_Processor::STATUS_ZIP_NOT_CREATED));
    }
    {
        VPartRun run;
        run.processor->stagingFolder = run.test.Staging() + L"gone/";
        VModalDialogRecorder boxes(wxID_OK);
        try
        {
            run.processor->ExportKaps();
            ADD_FAILURE() << "no exception";
        }
        catch (const VSimpleException& e)
        {
            EXPECT_EQ(e.what(), L"Ошибка");
            EXPECT_TRUE(e.GetDetails().starts_with(L"Не удалось создать файл ")) << WStringToUtf8(e.GetDetails());
        }
        EXPECT_TRUE(run.Packets().empty());
        EXPECT_FALSE(run.processor->HasStatus(VSDMI_Processor::STATUS_ZIP_NOT_CREATED));
    }
}

// The geometry after repair works without the curves after repair works: the ballast and the ride comfort after it
// carry the ride's bounds; the curves after repair works of a ride without its estimation clear a flag left set.
TEST_F(SdmiParts, PartsAfterTheGeometryAfterRepairCarryTheRideBounds)
{
    const VOptionValue width(VDetectOptions::Instance(), L"WIDTH_SOURCE", L"стандарт");
    VPartRun run(
        [](VDataSet& data)
        {
            VTagTree& tree = data.GetRepairEstimation().tree;
            tree.SetInt(L"repair.start.km", 101);
            tree.SetDouble(L"repair.start.m", 0);
            tree.SetInt(L"repair.end.km", 102);
            tree.SetDouble(L"repair.end.m", 500);
            data.MarkChanged(PRM_REPAIR_ESTIMATION);
        });
    for (auto part : {&VSDMI_Processor::ExportGrkFpo, &VSDMI_Processor::ExportRideComfort})
        static_cast<void>(run.Run(part));
    EXPECT_FALSE(run.processor->repair.set);
    const std::vector<VPacketEntry> comfort = ReadPacket(run.PacketPath(L"ikar"));
    ASSERT_FALSE(comfort.empty()) << "no packet by the ride's bounds";
    EXPECT_NE(comfort.back().content.find("<km_begin>100</km_begin>"), std::string::npos) << comfort.back().content;

    VPartRun without;
    without.processor->repair = {true, 101, 0, 102, 500};
    static_cast<void>(without.Run(&VSDMI_Processor::ExportCurvesFpo));
    EXPECT_FALSE(without.processor->repair.set);
}

// An encrypted part as the command runs it: the processor of the ride with the encryption on, the part written,
// its packet opened with a reader of traditional PKWARE encryption by the password of the track distance that
// names the packet, also when the ride's middle lies outside the direction.
TEST_F(SdmiParts, EncryptedPacketOpensWithTraditionalPkwareByThePasswordOfItsName)
{
    struct Case
    {
        std::string name;
        std::vector<SdmiDistance> distances; // empty: the one track distance over the whole ride
        std::string pch;
    };
    const std::vector<Case> cases{{"track distance at the middle", {}, "12"},
                                  {"middle outside the direction", {{L"34", 0, 3000}, {L"35", 7000, 20000}}, "34"}};
    ConfigurePacketPasswordWords();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VPartRun run(
            [&c](VDataSet& data)
            {
                if (!c.distances.empty())
                    SetDistances(data, c.distances);
            });
        run.processor->SetEncryption(true);
        static_cast<void>(run.Run(&VSDMI_Processor::ExportRideComfort));
        const std::wstring packet = run.PacketPath(L"ikar");
        EXPECT_TRUE(run.processor->GetPacketName(L"ikar").starts_with(Utf8ToWString(c.pch + "_")));
        ASSERT_EQ(VZipCryptoReader(packet).Entries().size(), 1u);
        const std::map<std::string, std::string> opened = OpenAsReceiver(packet, c.pch, "ikar");
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_TRUE(opened.begin()->second.starts_with("<?xml")) << opened.begin()->second;
        EXPECT_NE(opened.begin()->second.find("<dtype>ikar</dtype>"), std::string::npos);
        EXPECT_TRUE(OpenAsReceiver(packet, "Выход за пределы направления", "ikar").empty());
    }
}

// A part starts from an empty staging folder: a file an earlier ride left there is gone and not packed; info.xml or
// route.xml that cannot be written fails the part with its message, and no packet is made.
TEST_F(SdmiParts, StagingFolderAndXmlFilesOfAPart)
{
    const VOptionValue width(VDetectOptions::Instance(), L"WIDTH_SOURCE", L"стандарт");
    {
        VPartRun run;
        const std::filesystem::path staging = platform::ToPath(run.test.Staging());
        std::ofstream(staging / "old.csv") << "1;2\r\n";
        static_cast<void>(run.Run(&VSDMI_Processor::ExportRideComfort));
        EXPECT_FALSE(std::filesystem::exists(staging / "old.csv"));
        EXPECT_EQ(run.CheckPacket(L"ikar"), std::vector<std::string>{"info.xml"});
    }
    struct Case
    {
        std::string blocked;
        void (VSDMI_Processor::*part)();
    };
    for (const Case& c :
         {Case{"info.xml", &VSDMI_Processor::ExportRideComfort}, Case{"route.xml", &VSDMI_Processor::ExportGrk}})
    {
        SCOPED_TRACE(c.blocked);
        VPartRun run;
        // A folder of the file's name: the file cannot be written.
        std::filesystem::create_directories(platform::ToPath(run.test.Staging()) / c.blocked / "x");
        try
        {
            static_cast<void>(run.Run(c.part));
            ADD_FAILURE() << "no exception";
        }
        catch (const VSimpleException& e)
        {
            EXPECT_EQ(e.what(), L"Ошибка");
            // The file named, then why it could not be written.
            EXPECT_TRUE(e.GetDetails().starts_with(L"Не удалось создать файл " + Utf8ToWString(c.blocked) + L": "))
                << WStringToUtf8(e.GetDetails());
        }
        EXPECT_TRUE(run.Packets().empty());
    }
}

// Another program clears the staging folder while a part empties it (random files and whole folders of a seeded tree
// go under its feet): the part takes what went as removed, and what it left of the tree is no file of the folder
// itself; its packet holds only its own file. Six seeds at least, and more until a removal was begun and made while a
// part ran.
TEST_F(SdmiParts, AStagingFolderClearedMeanwhileIsEmptiedWhole)
{
    const auto raceOfSeed = [](unsigned seed)
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        VPartRun run;
        // The folder itself, without the closing slash of its name.
        const std::filesystem::path staging = platform::ToPath(run.test.Staging()).parent_path();
        const VRaceTree made = MakeRaceTree(staging, seed, 160, {".csv", ".xml", ""});
        VRaceRemover remover(made, seed);
        const bool met =
            remover.MetWhile([&] { EXPECT_NO_THROW(static_cast<void>(run.Run(&VSDMI_Processor::ExportRideComfort))); });
        remover.Stop();
        for (const std::filesystem::path& file : made.files)
        {
            if (file.parent_path() == staging)
                EXPECT_FALSE(std::filesystem::exists(file)) << file;
        }
        EXPECT_EQ(run.CheckPacket(L"ikar"), std::vector<std::string>{"info.xml"});
        return met;
    };
    const VRaces races = RaceSeeds(6, raceOfSeed);
    // Without a removal that met a part, the test would have shown nothing.
    EXPECT_TRUE(races.met) << "no removal met a part in " << races.seeds << " seeds";
}

// Texts of the ride in the ';' files lose ';', CR and LF: the way name of the tape's info table stays one field.
TEST_F(SdmiParts, TextsInTheFilesLoseSeparatorsAndLineEnds)
{
    const VOptionValue width(VDetectOptions::Instance(), L"WIDTH_SOURCE", L"стандарт");
    VPartRun run({}, [](testkit::VSyntheticRide& ride) { ride.wayText = "1;2\r\nБ"; });
    static_cast<void>(run.Run(&VSDMI_Processor::ExportGrk));
    const std::vector<VSdmiRow> rows = ReadStagedCsv(run.test.Staging() + L"tapeinfo.csv");
    ASSERT_GT(rows.size(), 1u);
    for (std::size_t i = 1; i < rows.size(); ++i)
    {
        ASSERT_EQ(rows[i].size(), rows[0].size());
        EXPECT_EQ(rows[i][1], L"1 2  Б");
    }
}

// The parts of one ride in the command's order: the curves before the repair section is known carry the ride's
// bounds, both parts after repair works the repaired stretch, and the ride comfort after them the ride's bounds
// again; every packet holds only the files of its own part.
TEST_F(SdmiParts, PartsOfOneRideInTheirOrder)
{
    const VOptionValue width(VDetectOptions::Instance(), L"WIDTH_SOURCE", L"стандарт");
    VPartRun run(
        [](VDataSet& data)
        {
            VTagTree& tree = data.GetRepairEstimation().tree;
            tree.SetInt(L"repair.start.km", 101);
            tree.SetDouble(L"repair.start.m", 0);
            tree.SetInt(L"repair.end.km", 102);
            tree.SetDouble(L"repair.end.m", 500);
            data.MarkChanged(PRM_REPAIR_ESTIMATION);
        });
    for (auto part : {&VSDMI_Processor::ExportCurves, &VSDMI_Processor::ExportGrkFpo, &VSDMI_Processor::ExportCurvesFpo,
                      &VSDMI_Processor::ExportRideComfort})
        static_cast<void>(run.Run(part));
    std::vector<std::string> packets = run.Packets();
    std::sort(packets.begin(), packets.end());
    ASSERT_EQ(packets.size(), 4u);
    for (const std::string& packet : packets)
    {
        SCOPED_TRACE(packet);
        const bool repaired =
            packet.find("_grkfpo_") != std::string::npos || packet.find("_ctrfpo_") != std::string::npos;
        EXPECT_EQ(packet.find("_101_102_") != std::string::npos, repaired);
        const std::vector<std::string> names = Names(ReadPacket(run.test.Output() + L"/" + Utf8ToWString(packet)));
        EXPECT_EQ(names.back(), "info.xml");
        if (packet.find("_ikar_") != std::string::npos)
        {
            EXPECT_EQ(names, std::vector<std::string>{"info.xml"});
        }
        if (packet.find("_ctr_") != std::string::npos)
        {
            EXPECT_EQ(names, std::vector<std::string>{"info.xml"}) << "no curve marks";
        }
    }
}
