// The file and data exports on a synthetic ride written as the car writes them: the files they give, and the old
// file kept when an export fails.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "grlib/actions/VExportActions.h"
#include "grlib/actions/tests/TestUi.h"
#include "grlib/providers/VParameterData.h"
#include "grlib/providers/VSelectionInfo.h"

using testkit::VSyntheticRide;

namespace
{
// Writes a first line of its export and then fails, as a full disk would.
class VFailingData : public VParameterData
{
public:
    using VParameterData::VParameterData;
    // Overrides the writer that the export action calls, so the error comes from the middle of an
    // export, after a file has been created.
    void SaveAsCSV(const std::wstring& file, const zel::interval<double>&) override
    {
        // The temporary stream is closed at the end of this statement, so the partial line is in
        // the file before the exception leaves.
        std::ofstream(WStringToString(file)) << "0, 0\n";
        throw std::runtime_error("disk full");
    }
};

// A file that can't be opened gives an empty string, the same as an empty file, so the tests check
// existence separately.
std::string Content(const std::filesystem::path& file)
{
    std::ifstream stream(file);
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
}

// Counts line ends, so a last line without one would not be included.
std::size_t LineCount(const std::filesystem::path& file)
{
    const std::string text = Content(file);
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

class ExportActions : public testing::Test
{
protected:
    void SetUp() override
    {
        path = folder.Path() / testkit::RideFileName;
        ride.Write(path);
        data = std::make_shared<VDataSet>();
        ASSERT_TRUE(data->Open(platform::ToWide(path), VFileOpenMode::Read));
        ASSERT_TRUE(data->Load(PRM_ABS_COORD));
        // The start lies beyond the end on purpose: the exports have to accept a selection drawn
        // backwards.
        selection->SetStart(2000, 0);
        selection->SetEnd(1000, 0);
    }

    TempFolder folder;
    VSyntheticRide ride;
    std::filesystem::path path;
    std::shared_ptr<VDataSet> data;
    std::shared_ptr<VSelectionInfo> selection = std::make_shared<VSelectionInfo>();
    // Stands in for the user: a test sets the answer or refuses through confirm, then reads back
    // the wildcard and the name the action proposed.
    std::shared_ptr<VAnsweringSaveFileDialog> saveFile = std::make_shared<VAnsweringSaveFileDialog>();
    std::shared_ptr<VRecordingProgressDialog> progress = std::make_shared<VRecordingProgressDialog>();
};
} // namespace

TEST_F(ExportActions, AGraphExportWritesTheSelectionOrTheWholeRangeAndAFailureKeepsTheOldFile)
{
    const auto csv = folder.Path() / "width.csv";
    saveFile->answer = platform::ToWide(csv);
    auto width = std::make_shared<VParameterData>(data, PRM_WIDTH);
    VSaveDataAsCSVAction export_(width, selection, saveFile, L"Сохранить в CSV [Ширина]");
    export_.Execute();
    EXPECT_EQ(saveFile->wildcard, L"Файлы csv (*.csv)|*.csv|Все файлы (*.*)|*.*");
    // 1000 m to 2000 m, both ends included, a frame every 0.25 m.
    EXPECT_EQ(LineCount(csv), 4001u);

    // From 2000 m to 2000.5 m is half a metre, too short to count as a selection.
    selection->SetEnd(2000.5, 0);
    export_.Execute();
    EXPECT_EQ(LineCount(csv), ride.GetFrameCount()) << "a selection under a metre exports the whole range";
    const std::string whole = Content(csv);

    // Same selection and same answer as before, so the failing export aims at the file that
    // already holds the whole range. The action must hand SaveAsCSV another name, or the line "0,
    // 0" would replace that content.
    VSaveDataAsCSVAction failing(std::make_shared<VFailingData>(data, PRM_WIDTH), selection, saveFile, L"");
    EXPECT_THROW(failing.Execute(), std::runtime_error);
    EXPECT_EQ(Content(csv), whole);
    // concat appends to the full name, giving width.csv.part. It changes the path in place, hence
    // the copy.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(csv).concat(".part")));

    saveFile->confirm = false;
    // The old file has to go first, otherwise its presence would say nothing about the cancelled
    // export.
    std::filesystem::remove(csv);
    VSaveDataStatisticAction(width, selection, saveFile, L"").Execute();
    EXPECT_FALSE(std::filesystem::exists(csv)) << "a cancelled export writes nothing";
}

TEST_F(ExportActions, TheSelectedStretchIsCopiedIntoARideOrAMeasurementFile)
{
    VCopyParametersAction copy(data, selection, saveFile, progress, L"Копировать параметры в новый файл [ride]");
    ASSERT_TRUE(copy.IsEnabled());
    // The proposal lies in the folder of the ride file and carries no extension.
    EXPECT_EQ(copy.ProposedName(), platform::ToWide(folder.Path() / "copy_of_Тележка 1_12345_1"));

    const auto ridePath = folder.Path() / "part.c4f";
    const auto inmPath = folder.Path() / "part.inm";
    // Only the answered name differs between the rounds, so the extension alone decides which
    // format the same action writes.
    for (const auto& target : {ridePath, inmPath})
    {
        SCOPED_TRACE(target.string());
        saveFile->answer = platform::ToWide(target);
        copy.Execute();
        EXPECT_EQ(saveFile->proposed, copy.ProposedName());
        EXPECT_EQ(progress->titles.back(), L"Копирование параметров в новый файл");
        EXPECT_EQ(progress->open, 0) << "closed when the copy is done";
        EXPECT_TRUE(std::filesystem::exists(target));
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(target).concat(".part")));
    }
    EXPECT_EQ(std::filesystem::file_size(inmPath) % 512, 0u) << "frames of 512 bytes";

    // A separate data set reads the copy back from disk, which shows that the written file is a
    // complete ride of its own.
    VDataSet part;
    ASSERT_TRUE(part.Open(platform::ToWide(ridePath), VFileOpenMode::Read)) << part.GetLastError();
    ASSERT_TRUE(part.Load(PRM_ABS_COORD));
    const VAbsCoordData& coords = part.GetAbsCoord();
    // The selection ran from 2000 down to 1000, but the copy starts at the smaller end. The
    // tolerance of 0.5 m is two frames of 0.25 m.
    EXPECT_NEAR(coords.GetItem(0), 1000, 0.5);
    EXPECT_NEAR(coords.GetItem(coords.GetCount() - 1), 2000, 0.5);
    ASSERT_TRUE(part.Load(PRM_WIDTH));
    // Frame 0 of the copy is a later frame of the source, found through its coordinate: about 1000
    // m here. The expected value is cast because the parameter is compared as a float.
    EXPECT_FLOAT_EQ(part.GetParameter(PRM_WIDTH).GetItem(0),
                    static_cast<float>(ride.Value(PRM_WIDTH, ride.GetFrame(coords.GetItem(0)))));

    // Unlike the graph export, which falls back to the whole range, the copy is not offered for a
    // short selection.
    selection->SetEnd(2000.5, 0);
    EXPECT_FALSE(copy.IsEnabled()) << "shorter than a metre";
    // A missing selection is accepted by the constructor and only leaves the action disabled.
    EXPECT_FALSE(VCopyParametersAction(data, nullptr, saveFile, progress, L"").IsEnabled());
}

TEST_F(ExportActions, ACopyThatIsNotWrittenSaysSoAndClosesItsProgress)
{
    VCopyParametersAction copy(data, selection, saveFile, progress, L"Копировать параметры в новый файл [ride]");
    for (const char* name : {"part.c4f", "part.inm"})
    {
        SCOPED_TRACE(name);
        // The folder does not exist, so the file cannot be created there.
        const auto target = folder.Path() / "нет такой папки" / name;
        saveFile->answer = platform::ToWide(target);
        try
        {
            copy.Execute();
            // ADD_FAILURE records the miss and goes on, so the second format is still tried.
            ADD_FAILURE() << "no error";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_TRUE(std::string(error.what()).starts_with("Не удалось записать данные.")) << error.what();
        }
        // The exception has already left Execute, so the progress must be closed on the way out of
        // a failed copy too.
        EXPECT_EQ(progress->open, 0);
        EXPECT_FALSE(std::filesystem::exists(target));
    }
}
