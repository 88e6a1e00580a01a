#include "baselib/folders/tests/TemporaryScratch.h"
#include "baselib/platform/WidePaths.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"

#include "baselib/strlib/WholeFiles.h"

#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/Strings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(OptionSingleton, IsUsableOnlyAfterItsFileWasInstalled)
{
    const fs::path folder = TemporaryScratchPath("option-singleton-");
    fs::create_directories(folder);
    const fs::path file = folder / platform::ToPath(VCalcOptions::OptionFileName);
    std::ofstream(file, std::ios::binary) << "// План : x\r\nMIN_CURVE_LENGTH=40\r\n";

    EXPECT_EQ(L"25", VCalcOptions::Instance().GetVar(L"MIN_CURVE_LENGTH").GetValue());
    try
    {
        VCalcOptions::CheckInitialized(VCalcOptions::Instance());
        FAIL() << "no error before the options were read";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_EQ(0u, std::string(error.what()).find("Object class VCalcOptions is not initialaized. "));
    }

    InstallOptionSingleton<VCalcOptions>(StringToWString(file.string()));
    const VCalcOptions& options = VCalcOptions::CheckInitialized(VCalcOptions::Instance());
    EXPECT_EQ(L"40", options.GetVar(L"MIN_CURVE_LENGTH").GetValue());
    // The file was rewritten in table form right after it was read.
    EXPECT_EQ(options.GetText(VLineEnd::CrLf), ReadWholeFile(file.string()).value());

    // A reload takes the values the file names and keeps the others.
    VCalcOptions::Instance().GetVar(L"MIN_CURVE_ANGLE").SetValue(L"45");
    std::ofstream(file, std::ios::binary) << "MIN_CURVE_LENGTH=50\r\n";
    VCalcOptions::Instance().LoadFile(StringToWString(file.string()));
    EXPECT_EQ(L"50", options.GetVar(L"MIN_CURVE_LENGTH").GetValue());
    EXPECT_EQ(L"45", options.GetVar(L"MIN_CURVE_ANGLE").GetValue());

    // The process-wide set keeps no file, so nothing is written at exit into the removed folder, and is not
    // initialised, as a later run of the test finds it first.
    VCalcOptions::Reset();
    fs::remove_all(folder);
}

namespace
{
VLogRecord LastLogRecord()
{
    const VProgramLog& log = VProgramLog::Instance();
    EXPECT_GT(log.GetVisibleCount(), 0u);
    return log.GetVisibleRecord(log.GetVisibleCount() - 1);
}
} // namespace

TEST(OptionSingleton, MissingFileAndFailedWriteAreLogLines)
{
    VProgramLog::Instance().SetLevel(LogLevelDebug);
    {
        const VDetectOptions options(L"/nonexistent-folder/.detectoptions");
        const VLogRecord read = LastLogRecord();
        EXPECT_EQ(LogLevelDebug, read.GetLevel());
        EXPECT_EQ(L"Не удалось открыть файл конфигурации /nonexistent-folder/.detectoptions.", read.GetText());
    }
    // The destructor could not create the file: an error line, no exception.
    const VLogRecord written = LastLogRecord();
    EXPECT_EQ(LogLevelError, written.GetLevel());
    EXPECT_EQ(0u, written.GetText().find(L"Не удалось записать файл конфигурации /nonexistent-folder/.detectoptions"));
}
