#pragma once

// The scratch suite database of the ride writer tests, rides of the test kit written into a temporary folder,
// and the row counts the tests check.

#include "baselib/folders/VFileName.h"
#include "baselib/folders/tests/TemporaryScratch.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/progress/VProgressInterface.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/dbwriter/tests/StubCurvePictures.h"
#include "calclib/options/VDetectOptions.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBService.h"
#include "dblib/dblib/VIBTransactionGuard.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <clocale>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using testkit::VSyntheticRide;

// A progress window that keeps the messages of its line 0 and the positions of its bar 0, and answers
// "cancelled" from the question after the given number of questions on.
class VRecordingProgress : public VProgressInterface
{
public:
    explicit VRecordingProgress(int cancelAfter = 1 << 30) : cancelAfter(cancelAfter) {}
    void SetRange(unsigned, unsigned) override {}
    void SetPosition(unsigned bar, unsigned value) override
    {
        if (bar == 0)
            positions.push_back(value);
    }
    void Step(unsigned) override {}
    void SetMessage(unsigned line, const std::wstring& text) override
    {
        if (line == 0)
            messages.push_back(text);
    }
    void SetTitle(const std::wstring&) override {}
    bool IsCancelled() override { return ++asked > cancelAfter; }
    void Update() override {}
    bool Showed(const std::wstring& text) const
    {
        return std::find(messages.begin(), messages.end(), text) != messages.end();
    }

    std::vector<std::wstring> messages;
    std::vector<unsigned> positions;

private:
    int cancelAfter;
    int asked = 0;
};

// Gives the ride a float series of the value at each coordinate, as if read from its file.
inline VParameter& SetRideSeries(VDataSet& ride, std::int32_t code, const std::function<float(double)>& value)
{
    VParameter& series = ride.GetParameter(code);
    const VAbsCoordData& coords = ride.GetAbsCoord();
    series.Create(coords.GetCount(), 1, 0.0f);
    for (std::uint64_t i = 0; i < coords.GetCount(); ++i)
        series.GetItem(i) = value(coords.GetItem(i));
    series.ResetCaches();
    series.loaded = true;
    ride.MarkChanged(code);
    return series;
}

class DbWriter : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        std::setlocale(LC_CTYPE, "C.UTF-8");
        try
        {
            const auto settings = VTestDbSettings::FromEnvironment();
            SetServiceAdminAccount({settings.user, settings.password});
            Suite() = std::make_unique<VScratchDatabase>(
                "dbwriter", VScratchCharset::Utf8,
                std::vector<std::string>{std::string(TG_SQL_DIR) + "/create.sql",
                                         std::string(TG_SQL_DIR) + "/insert.sql", std::string(TG_PASSPORT_SQL)});
        }
        catch (const std::exception& error)
        {
            Failure() = error.what();
        }
    }
    static void TearDownTestSuite() { Suite().reset(); }

    void SetUp() override
    {
        ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
        ASSERT_EQ(Failure(), "");
        const auto settings = VTestDbSettings::FromEnvironment();
        db = boost::make_shared<VIBDatabase>();
        db->Connect(settings.server.c_str(), Suite()->Path().c_str(), settings.user.c_str(), settings.password.c_str(),
                    VConnectLogging::Quiet);
        folder = TemporaryScratchPath("dbwriter-");
        std::filesystem::create_directories(folder);
        GetProgramLog().SetLevel(LogLevelDebug);
        VDetectOptions::Instance().SetDefaults();
        VDetectOptions::SetInitialized();
    }
    // Also after a set-up that failed before it connected or made the folder.
    void TearDown() override
    {
        if (db)
            db->Disconnect();
        if (!folder.empty())
            std::filesystem::remove_all(folder);
    }

    // A ride on the passport's way from km 1 (kilometres 1 to 10 unless other lengths are given), with the standard
    // operator marks. Its coordinates run from 0, those of the passport from 1000 at km 1.
    VFileName WriteRide(const std::string& name, const std::vector<double>& kmLengths = std::vector<double>(9, 1000))
    {
        VSyntheticRide ride;
        ride.SetKilometres(1, kmLengths);
        ride.directionCode = 12345;
        ride.wayText = "1";
        const std::filesystem::path path = folder / name;
        ride.Write(path);
        marks = ride.GetOpMarks().size();
        return VFileName(StringToWString(path.string()));
    }

    // The rows of a query whose one parameter is the ride's file name.
    VIBDataHandlerParameter QueryByName(const std::string& sql, const std::wstring& name)
    {
        VIBTransaction transaction;
        VIBTransactionGuard scope(*db, db->StartTransaction(transaction));
        VIBField param;
        const std::string bytes = WStringToCp1251(name);
        param.Assign(SQL_TEXT, bytes.c_str(), static_cast<int>(bytes.size()));
        VIBDataHandlerParameter result;
        db->QueryWithParams(transaction, sql.c_str(), {param}, result);
        scope.Commit();
        return result;
    }
    std::int64_t Count(const std::string& sql, const std::wstring& name)
    {
        const VIBDataHandlerParameter result = QueryByName(sql, name);
        return result.GetField(0, 0).IsNull() ? -1 : result.GetField(0, 0).GetInt();
    }
    std::int64_t RowsOf(const std::string& table, const std::wstring& name)
    {
        return Count("select count(*) from " + table +
                         " t join msr_trail r on t.msr_trail_id = r.id where r.filename = ?",
                     name);
    }
    std::int64_t Column(const std::string& column, const std::wstring& name)
    {
        return Count("select " + column + " from msr_trail where filename = ?", name);
    }
    void Exec(const std::string& sql)
    {
        VIBTransaction transaction;
        VIBTransactionGuard scope(*db, db->StartTransaction(transaction));
        db->ExecuteImmediate(transaction, sql.c_str());
        scope.Commit();
    }
    static bool LogHas(const std::wstring& text)
    {
        const VProgramLog& log = GetProgramLog();
        for (std::size_t i = log.GetVisibleCount(); i-- > 0;)
            if (log.GetVisibleRecord(i).GetText().find(text) != std::wstring::npos)
                return true;
        return false;
    }

    // The level of the latest log line that holds the text; 0 when there is none.
    static int LogLevelOf(const std::wstring& text)
    {
        const VProgramLog& log = GetProgramLog();
        for (std::size_t i = log.GetVisibleCount(); i-- > 0;)
            if (log.GetVisibleRecord(i).GetText().find(text) != std::wstring::npos)
                return log.GetVisibleRecord(i).GetLevel();
        return 0;
    }

    boost::shared_ptr<VIBDatabase> db;
    std::filesystem::path folder;
    VStubCurvePictures pictures;
    std::size_t marks = 0;

private:
    static std::unique_ptr<VScratchDatabase>& Suite()
    {
        static std::unique_ptr<VScratchDatabase> database;
        return database;
    }
    static std::string& Failure()
    {
        static std::string failure;
        return failure;
    }
};
} // namespace
