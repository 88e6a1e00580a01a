#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <random>
#include <regex>
#include <span>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "baselib/folders/tests/FileBytes.h"
#include "baselib/folders/tests/SmallFileSystem.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VLogHold.h"
#include "baselib/log/VLogMute.h"
#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/threads/tests/VTestThread.h"

namespace
{
std::vector<std::string> SplitCrLf(const std::string& bytes)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = bytes.find("\r\n"); end != std::string::npos; end = bytes.find("\r\n", start))
    {
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    EXPECT_EQ(start, bytes.size()) << "the file ends inside a line";
    return lines;
}

// The record-line rules of the log manager, applied independently of the writer.
bool IsRecordLine(const std::string& line)
{
    return line.size() >= 37 && line[4] == '-' && line[7] == '-' && line[10] == ' ' && line[13] == ':' &&
           line[16] == ':' && line[19] == '.' && line[23] == ' ' && line[24] == '[' && line[28] == '|' &&
           (line[34] == ']' || line[34] == '>');
}

const std::string Bom = "\xEF\xBB\xBF";
const VDateTime Stamp(2024, 2, 3, 4, 5, 6, 7);

// What a hold past its bound writes in place of the lines it left out, before their count.
const std::string Counted = "Сообщений не записано в журнал (превышен объём сообщений, ожидавших записи): ";

// A log of a folder of its own, open from the level, and what it has written: its lines, and their texts without the
// time and the level.
class VWrittenLog
{
public:
    explicit VWrittenLog(int level) { log.Open(temp.Wide() + L"/held.log", level); }

    std::vector<std::string> Lines() const
    {
        return SplitCrLf(ReadFileBytes(temp.Path() / "held.log").substr(Bom.size()));
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const std::string& line : Lines())
            texts.push_back(line.substr(37));
        return texts;
    }

    VProgramLog log;

private:
    TempFolder temp;
};
} // namespace

TEST(ProgramLog, LinesHaveTheFixedColumns)
{
    struct Case
    {
        int level;
        bool continuation;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {LogLevelError, false, "2024-02-03 04:05:06.007 [  1|error]  Путь"},
        {LogLevelWarn, false, "2024-02-03 04:05:06.007 [  2| warn]  Путь"},
        {LogLevelInfo, true, "2024-02-03 04:05:06.007 [  3| info>  Путь"},
        {LogLevelDebug, false, "2024-02-03 04:05:06.007 [  4|debug]  Путь"},
        {LogLevelSql, false, "2024-02-03 04:05:06.007 [100|     ]  Путь"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.level);
        std::ostringstream out;
        WriteLogLine(out, VLogRecord(L"Путь", c.level, Stamp, c.continuation));
        EXPECT_EQ(out.str(), c.expected + "\r\n");
        EXPECT_TRUE(IsRecordLine(out.str()));
    }
    EXPECT_EQ(LogLevelName(5), L"");
}

TEST(ProgramLog, EachLineOfRecordsWrittenTogetherCarriesItsOwnTime)
{
    // Times that differ from the one before in one field each, then the first again: a line never takes the time
    // of the line before it.
    std::vector<VDateTime> times(8, Stamp);
    ++times[1].millisecond;
    ++times[2].second;
    ++times[3].minute;
    ++times[4].hour;
    ++times[5].day;
    ++times[6].month;
    ++times[7].year;
    times.push_back(Stamp);
    std::vector<VLogRecord> records;
    std::string expected = Bom;
    for (std::size_t i = 0; i < times.size(); ++i)
    {
        records.emplace_back(L"Строка " + std::to_wstring(i) + L"\nвторая", LogLevelWarn, times[i], false);
        const std::string time = times[i].FormatIsoNarrow(VTimeKind::Milliseconds);
        expected += time + " [  2| warn]  Строка " + std::to_string(i) + "\r\n" + time + " [  2| warn>  вторая\r\n";
    }
    TempFolder temp;
    VProgramLog log;
    log.Open(temp.Wide() + L"/admin.log", LogLevelInfo);
    log.Write(std::span<const VLogRecord>(records.data(), 4));
    log.Write(std::span<const VLogRecord>(records.data() + 4, records.size() - 4));
    EXPECT_EQ(ReadFileBytes(temp.Path() / "admin.log"), expected);
}

TEST(ProgramLog, AMessageOfSeveralLinesKeepsItsTimeAndDropsEmptyLines)
{
    TempFolder temp;
    const std::wstring path = temp.Wide() + L"/admin.log";
    VProgramLog log;
    log.Open(path, LogLevelInfo);
    log.Write(VLogRecord(L"\na\n\nb\r\n", LogLevelWarn, Stamp, false));
    EXPECT_EQ(ReadFileBytes(temp.Path() / "admin.log"), Bom + "2024-02-03 04:05:06.007 [  2| warn]  a\r\n"
                                                              "2024-02-03 04:05:06.007 [  2| warn>  b\r\r\n");
    ASSERT_EQ(log.GetVisibleCount(), 2u);
    EXPECT_EQ(log.GetVisibleRecord(0).GetText(), L"a");
    EXPECT_FALSE(log.GetVisibleRecord(0).IsContinuation());
    EXPECT_TRUE(log.GetVisibleRecord(1).IsContinuation());
    EXPECT_FALSE(log.GetVisibleRecord(1).GetTime().CompareLess(Stamp));

    log.Write(VLogRecord(L"\n\n", LogLevelError));
    EXPECT_EQ(log.GetVisibleCount(), 2u);
}

TEST(ProgramLog, OpenCreatesTheMarkOnlyForANewFile)
{
    TempFolder temp;
    VProgramLog log;
    log.Write(VLogRecord(L"before open", LogLevelInfo));
    log.Open(temp.Wide() + L"/new.log", LogLevelDebug);
    EXPECT_EQ(ReadFileBytes(temp.Path() / "new.log"), Bom);
    EXPECT_EQ(log.GetLevel(), LogLevelDebug);
    EXPECT_EQ(log.GetVisibleCount(), 1u);

    temp.Write("old.log", "kept\r\n");
    log.Open(temp.Wide() + L"/old.log", LogLevelInfo);
    log.Write(VLogRecord(L"after", LogLevelInfo, Stamp, false));
    EXPECT_EQ(ReadFileBytes(temp.Path() / "old.log"), "kept\r\n2024-02-03 04:05:06.007 [  3| info]  after\r\n");

    // A log whose folder is missing keeps the records in memory only.
    log.Open(temp.Wide() + L"/missing/x.log", LogLevelInfo);
    log.Write(VLogRecord(L"lost", LogLevelInfo));
    EXPECT_FALSE(std::filesystem::exists(temp.Path() / "missing"));
    EXPECT_EQ(log.GetVisibleCount(), 3u);

    // A path through a file is a path that does not exist, not a failure of the existence test.
    EXPECT_NO_THROW(log.Open(temp.Wide() + L"/old.log/x.log", LogLevelInfo));
    log.Write(VLogRecord(L"lost too", LogLevelInfo));
    EXPECT_EQ(log.GetVisibleCount(), 4u);
    EXPECT_EQ(ReadFileBytes(temp.Path() / "old.log"), "kept\r\n2024-02-03 04:05:06.007 [  3| info]  after\r\n");
}

TEST(ProgramLog, APathWithCyrillicLettersIsCreatedUnderTheCLocale)
{
    ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
    TempFolder temp;
    const std::filesystem::path folder = temp.Path() / "журнал";
    std::filesystem::create_directories(folder);
    VProgramLog log;
    log.Open(temp.Wide() + L"/журнал/a.log", LogLevelInfo);
    log.Write(VLogRecord(L"Запись", LogLevelWarn, Stamp, false));
    EXPECT_EQ(ReadFileBytes(folder / "a.log"), Bom + "2024-02-03 04:05:06.007 [  2| warn]  Запись\r\n");
}

TEST(ProgramLog, TheThresholdRebuildsTheVisibleList)
{
    VProgramLog log;
    log.SetLevel(LogLevelDebug);
    log.Write(VLogRecord(L"info 1", LogLevelInfo));
    log.Write(VLogRecord(L"debug 1", LogLevelDebug));
    log.Write(VLogRecord(L"select", LogLevelSql));
    log.Write(VLogRecord(L"info 2", LogLevelInfo));
    EXPECT_EQ(log.GetVisibleCount(), 3u);
    log.SetLevel(LogLevelInfo);
    ASSERT_EQ(log.GetVisibleCount(), 2u);
    EXPECT_EQ(log.GetVisibleRecord(1).GetText(), L"info 2");
    log.SetLevel(LogLevelDebug);
    ASSERT_EQ(log.GetVisibleCount(), 3u);
    EXPECT_EQ(log.GetVisibleRecord(1).GetText(), L"debug 1");

    const VLogRecord outside = log.GetVisibleRecord(3);
    EXPECT_EQ(outside.GetText(), L"Log request error");
    EXPECT_EQ(outside.GetLevel(), LogLevelError);
    EXPECT_FALSE(outside.IsContinuation());
}

TEST(ProgramLog, MessagesOfSeveralThreadsNeverInterleaveAndNoneIsLost)
{
    TempFolder temp;
    VProgramLog log;
    log.Open(temp.Wide() + L"/threads.log", LogLevelInfo);
    constexpr int Threads = 6;
    constexpr int Messages = 150;
    auto writer = [&log](wchar_t id)
    {
        for (int i = 0; i < Messages; ++i)
        {
            const std::wstring line = std::wstring(3, id) + std::to_wstring(i);
            log.Write(VLogRecord(line + L"\n" + line + L"\n" + line, LogLevelInfo));
        }
    };
    std::vector<VTestThread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back(writer, static_cast<wchar_t>(L'a' + t));
    for (VTestThread& thread : threads)
        thread.Join();
    const std::vector<std::string> lines = SplitCrLf(ReadFileBytes(temp.Path() / "threads.log").substr(3));
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(Threads * Messages * 3));
    std::vector<int> perThread(Threads, 0);
    for (std::size_t i = 0; i < lines.size(); i += 3)
    {
        SCOPED_TRACE(i);
        ASSERT_TRUE(IsRecordLine(lines[i]));
        EXPECT_EQ(lines[i][34], ']');
        EXPECT_EQ(lines[i + 1][34], '>');
        EXPECT_EQ(lines[i + 2][34], '>');
        EXPECT_EQ(lines[i + 1].substr(37), lines[i].substr(37));
        EXPECT_EQ(lines[i + 2].substr(37), lines[i].substr(37));
        const int thread = lines[i][37] - 'a';
        ASSERT_TRUE(thread >= 0 && thread < Threads);
        ++perThread[thread];
    }
    EXPECT_EQ(perThread, std::vector<int>(Threads, Messages));
    EXPECT_EQ(log.GetVisibleCount(), static_cast<std::size_t>(Threads * Messages * 3));
}

// A mute drops only what its own thread writes: the lines another thread writes meanwhile (the program's window,
// a second ride loading beside a muted read ahead) all reach the file, and the muted thread's lines after the mute.
TEST(ProgramLog, AMuteDropsOnlyTheLinesOfItsOwnThread)
{
    TempFolder temp;
    VProgramLog log;
    log.Open(temp.Wide() + L"/muted.log", LogLevelInfo);
    std::promise<void> muted;
    std::promise<void> written;
    VTestThread other(
        [&]
        {
            muted.get_future().wait();
            log.Write(VLogRecord(L"beside the mute", LogLevelInfo));
            written.set_value();
        });
    {
        const VLogMute quiet;
        muted.set_value();
        written.get_future().wait();
        log.Write(VLogRecord(L"under the mute", LogLevelError));
    }
    other.Join();
    log.Write(VLogRecord(L"after the mute", LogLevelInfo));
    std::vector<std::string> texts;
    for (const std::string& line : SplitCrLf(ReadFileBytes(temp.Path() / "muted.log").substr(3)))
        texts.push_back(line.substr(37));
    EXPECT_EQ(texts, (std::vector<std::string>{"beside the mute", "after the mute"}));
}

TEST(ProgramLog, EveryMessageIsInTheFileWhenTheProgramDiesAndARemovedFileIsMadeAnew)
{
    TempFolder temp;
    const std::filesystem::path file = temp.Path() / "ended.log";
    // A program that writes two messages and ends at once, without closing anything.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0)
    {
        VProgramLog log;
        log.Open(platform::ToWide(file), LogLevelInfo);
        log.Write(VLogRecord(L"first", LogLevelInfo, Stamp, false));
        log.Write(VLogRecord(L"second", LogLevelWarn, Stamp, false));
        std::_Exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(ReadFileBytes(file), Bom + "2024-02-03 04:05:06.007 [  3| info]  first\r\n"
                                         "2024-02-03 04:05:06.007 [  2| warn]  second\r\n");

    VProgramLog log;
    log.Open(platform::ToWide(file), LogLevelInfo);
    log.Write(VLogRecord(L"kept", LogLevelInfo, Stamp, false));
    std::filesystem::remove(file);
    log.Write(VLogRecord(L"after removal", LogLevelInfo, Stamp, false));
    EXPECT_EQ(ReadFileBytes(file), "2024-02-03 04:05:06.007 [  3| info]  after removal\r\n");
}

TEST(ProgramLog, MemoryHoldsTheLastRecordsWhileTheFileAndTheCountKeepEverything)
{
    TempFolder temp;
    VProgramLog log;
    log.Open(temp.Wide() + L"/long.log", LogLevelInfo);
    constexpr std::size_t Extra = 5;
    for (std::size_t i = 0; i < VProgramLog::HeldRecords + Extra; ++i)
    {
        log.Write(VLogRecord(L"info " + std::to_wstring(i), LogLevelInfo));
        log.Write(VLogRecord(L"select " + std::to_wstring(i), LogLevelSql));
    }
    log.Write(VLogRecord(L"debug", LogLevelDebug));
    EXPECT_EQ(SplitCrLf(ReadFileBytes(temp.Path() / "long.log").substr(3)).size(),
              2 * (VProgramLog::HeldRecords + Extra) + 1);

    ASSERT_EQ(log.GetVisibleCount(), VProgramLog::HeldRecords + Extra);
    const VLogVisibleRange range = log.GetVisibleRange();
    EXPECT_EQ(range.first, Extra);
    EXPECT_EQ(range.count, VProgramLog::HeldRecords + Extra);
    EXPECT_EQ(log.GetVisibleRecord(Extra - 1).GetText(), L"Log request error");
    EXPECT_EQ(log.GetVisibleRecord(Extra).GetText(), L"info 5");
    EXPECT_EQ(log.GetVisibleRecord(range.count - 1).GetText(), L"info 10004");

    // The rebuild takes what is held: the debug record comes in, one more info record goes out.
    log.SetLevel(LogLevelDebug);
    EXPECT_EQ(log.GetVisibleCount(), VProgramLog::HeldRecords + Extra + 1);
    EXPECT_EQ(log.GetVisibleRange().first, Extra + 1);
    EXPECT_EQ(log.GetVisibleRecord(Extra + 1).GetText(), L"info 6");
    EXPECT_EQ(log.GetVisibleRecord(log.GetVisibleCount() - 1).GetText(), L"debug");
    // Trace lines are counted, never held.
    log.SetLevel(LogLevelSql);
    EXPECT_EQ(log.GetVisibleCount(), 2 * (VProgramLog::HeldRecords + Extra) + 1);
    EXPECT_EQ(log.GetVisibleRecord(log.GetVisibleCount() - 2).GetText(), L"info 10004");
}

TEST(ProgramLog, ARepeatedMessageIsWrittenAFewTimesThenCounted)
{
    TempFolder temp;
    VProgramLog log;
    log.Open(temp.Wide() + L"/repeat.log", LogLevelInfo);
    constexpr std::size_t Counted = 15;
    for (std::size_t i = 0; i < VProgramLog::RepeatsWritten + Counted; ++i)
        log.Write(VLogRecord(L"Ошибка блока\nстрока 2", LogLevelError, Stamp, false));
    // Another level is another message.
    log.Write(VLogRecord(L"Ошибка блока\nстрока 2", LogLevelWarn, Stamp, false));
    const std::vector<std::string> lines = SplitCrLf(ReadFileBytes(temp.Path() / "repeat.log").substr(3));
    ASSERT_EQ(lines.size(), 2 * VProgramLog::RepeatsWritten + 3);
    EXPECT_EQ(lines[2 * VProgramLog::RepeatsWritten - 1], "2024-02-03 04:05:06.007 [  1|error>  строка 2");
    EXPECT_EQ(lines[2 * VProgramLog::RepeatsWritten], "2024-02-03 04:05:06.007 [  1|error]  Повторений "
                                                      "предыдущего сообщения: 15");
    EXPECT_EQ(lines[2 * VProgramLog::RepeatsWritten + 1], "2024-02-03 04:05:06.007 [  2| warn]  Ошибка блока");
    EXPECT_EQ(log.GetVisibleCount(), lines.size());

    // A run that does not end reports its count as it goes.
    for (std::size_t i = 0; i < VProgramLog::RepeatsWritten + VProgramLog::RepeatsCounted + 3; ++i)
        log.Write(VLogRecord(L"Нет данных", LogLevelWarn, Stamp, false));
    EXPECT_EQ(log.GetVisibleRecord(log.GetVisibleCount() - 1).GetText(), L"Повторений предыдущего сообщения: 10000");
    log.Write(VLogRecord(L"\n", LogLevelWarn, Stamp, false));
    log.Write(VLogRecord(L"Конец", LogLevelInfo, Stamp, false));
    EXPECT_EQ(log.GetVisibleRecord(log.GetVisibleCount() - 2).GetText(), L"Повторений предыдущего сообщения: 3");
    EXPECT_EQ(log.GetVisibleRecord(log.GetVisibleCount() - 2).GetLevel(), LogLevelWarn);
    EXPECT_EQ(SplitCrLf(ReadFileBytes(temp.Path() / "repeat.log").substr(3)).size(),
              lines.size() + VProgramLog::RepeatsWritten + 3);
}

// The memory of a huge message that repeats (a trace line of a long statement run again and again) is given back once
// its run ends; the program keeps only the room of a usual message.
TEST(ProgramLog, AHugeRepeatedMessageLeavesNoMemoryHeldOnceItsRunEnds)
{
    const auto inUse = []
    {
        const struct mallinfo2 heap = mallinfo2();
        return heap.uordblks + heap.hblkhd;
    };
    constexpr std::size_t Characters = 4 << 20;
    constexpr std::size_t Bytes = Characters * sizeof(wchar_t);
    VProgramLog log;
    const std::size_t before = inUse();
    {
        // Trace lines are held in no list: the run's own copy is all the log keeps of them.
        const VLogRecord huge(std::wstring(Characters, L'ж'), LogLevelSql);
        log.Write(huge);
        log.Write(huge);
        if (inUse() < before + 2 * Bytes)
            GTEST_SKIP() << "the allocator's figures do not show this process's blocks";
    }
    log.Write(VLogRecord(L"select 1 from rdb$database", LogLevelSql));
    EXPECT_LT(inUse(), before + Bytes / 4);
}

TEST(ProgramLog, AStreamWritesItselfWhenItEnds)
{
    VProgramLog& log = VProgramLog::Instance();
    log.SetLevel(LogLevelDebug);
    const std::size_t before = log.GetVisibleCount();
    VLogStream(LogLevelWarn) << L"value " << 1.5 << L" count " << 3;
    {
        VLogStream stream(LogLevelDebug);
        stream.WriteString("narrow");
        EXPECT_EQ(log.GetVisibleCount(), before + 1);
    }
    ASSERT_EQ(log.GetVisibleCount(), before + 2);
    EXPECT_EQ(log.GetVisibleRecord(before).GetText(), L"value 1.50 count 3");
    EXPECT_EQ(log.GetVisibleRecord(before).GetLevel(), LogLevelWarn);
    EXPECT_EQ(log.GetVisibleRecord(before + 1).GetText(), L"narrow");
    EXPECT_EQ(&GetProgramLog(), &log);
}

TEST(ProgramLog, AProgramRunOpensAStampedFileAfterRemovingOutdatedLogs)
{
    // The folder layout keeps the folders of its first use: one home serves every run of the test in the process,
    // its log folder emptied for each.
    static const TempFolder home;
    setenv("HOME", home.Path().c_str(), 1);
    const std::filesystem::path logDir = home.Path() / "Vornek3" / "log";
    std::filesystem::remove_all(logDir);
    std::filesystem::create_directories(logDir);
    const auto outdated = logDir / "brenk[20200101.000000.1].log";
    std::ofstream(outdated) << "old";
    std::filesystem::last_write_time(outdated,
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 40));

    const std::vector<std::wstring> removed = OpenProgramLog(L"brenk", LogLevelDebug);
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0], platform::ToWide(outdated));
    WriteRemovedLogs(removed);

    std::vector<std::filesystem::path> logs;
    for (const auto& entry : std::filesystem::directory_iterator(logDir))
        logs.push_back(entry.path());
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_TRUE(std::regex_match(logs[0].filename().string(), std::regex(R"(brenk\[\d{8}\.\d{6}\.\d+\]\.log)")));
    const std::vector<std::string> lines = SplitCrLf(ReadFileBytes(logs[0]).substr(3));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(23), " [  3| info]  Удален устаревший журнал: " + outdated.string());
}

TEST(ProgramLog, RecordsWrittenTogetherGiveTheFileAndListsOfTheSameRecordsWrittenOneByOne)
{
    // Runs of repeats, messages of several lines, empty ones and every level, in pieces of any size.
    const std::vector<std::wstring> texts{L"Строка 1", L"INSERT OK", L"Ошибка\nвторая строка", L"", L"\n", L"Конец"};
    for (unsigned seed = 1; seed <= 6; ++seed)
    {
        std::mt19937 random(seed);
        std::vector<VLogRecord> records;
        for (int i = 0; i < 400; ++i)
        {
            const std::size_t text = random() % 4 == 0 ? 1 : random() % texts.size();
            const int level = static_cast<int>(random() % 5) + 1;
            records.emplace_back(texts[text], random() % 3 == 0 ? LogLevelDebug : level, Stamp, false);
            for (std::size_t copies = random() % 4 == 0 ? random() % 40 : 0; copies > 0; --copies)
                records.push_back(records.back());
        }
        TempFolder temp;
        VProgramLog single;
        single.Open(temp.Wide() + L"/single.log", LogLevelDebug);
        for (const VLogRecord& record : records)
            single.Write(record);
        VProgramLog together;
        together.Open(temp.Wide() + L"/together.log", LogLevelDebug);
        for (std::size_t start = 0; start < records.size();)
        {
            const std::size_t count = std::min<std::size_t>(random() % 300, records.size() - start);
            together.Write(std::span<const VLogRecord>(records.data() + start, count));
            start += count;
        }
        EXPECT_EQ(ReadFileBytes(temp.Path() / "together.log"), ReadFileBytes(temp.Path() / "single.log"))
            << "seed " << seed;
        ASSERT_EQ(together.GetVisibleCount(), single.GetVisibleCount()) << "seed " << seed;
        for (std::size_t i = 0; i < single.GetVisibleCount(); ++i)
            EXPECT_EQ(together.GetVisibleRecord(i).GetText(), single.GetVisibleRecord(i).GetText());
    }
}

TEST(ProgramLog, ADiskThatFillsDuringAWriteOfManyRecordsLeavesWholeLinesAndTheListsWhole)
{
    for (const VSmallDisk kind : {VSmallDisk::Memory, VSmallDisk::Ext4})
    {
        SCOPED_TRACE(SmallDiskName(kind));
        SmallFileSystem disk(512 << 10, {}, kind);
        if (!disk.Mounted())
            GTEST_SKIP() << disk.SkipReason();
        const std::filesystem::path file = disk.Path() / "журнал.log";
        VProgramLog log;
        log.Open(platform::ToWide(file), LogLevelDebug);
        disk.Fill();
        disk.Leave(16 << 10);
        // Far more than the room left: the write stops inside a line.
        std::vector<VLogRecord> records;
        for (int i = 0; i < 4000; ++i)
            records.emplace_back(L"INSERT INTO строка " + std::to_wstring(i), LogLevelDebug, Stamp, false);
        log.Write(records);
        EXPECT_EQ(log.GetVisibleCount(), records.size());
        disk.Unfill();
        log.Write(VLogRecord(L"После", LogLevelInfo, Stamp, false));
        const std::string bytes = ReadFileBytes(file);
        ASSERT_EQ(bytes.compare(0, Bom.size(), Bom), 0);
        const std::vector<std::string> lines = SplitCrLf(bytes.substr(Bom.size()));
        ASSERT_GE(lines.size(), 2u);
        // What the disk took stands in lines of their own; at most the torn one is cut short, and the next message
        // begins its own line.
        for (std::size_t i = 0; i + 2 < lines.size(); ++i)
            EXPECT_EQ(lines[i], "2024-02-03 04:05:06.007 [  4|debug]  INSERT INTO строка " + std::to_string(i));
        EXPECT_EQ(lines.back(), "2024-02-03 04:05:06.007 [  3| info]  После");
    }
}

// A hold keeps what its own thread writes until it is released, the segments in the order of their keys whatever
// order they were written in, each one's lines in theirs; a pause writes at once, a mute drops, and another thread's
// lines go at once; what is kept when the hold goes is written.
TEST(ProgramLog, AHoldWritesItsThreadsLinesBySegmentWhenReleased)
{
    VWrittenLog written(LogLevelInfo);
    VProgramLog& log = written.log;
    log.Write(VLogRecord(L"before", LogLevelInfo));
    {
        VLogHold hold;
        hold.Segment("2 b");
        log.Write(VLogRecord(L"b1", LogLevelInfo));
        hold.Segment("1 a");
        log.Write(VLogRecord(L"a1", LogLevelInfo));
        hold.Segment("2 b");
        log.Write(VLogRecord(L"b2", LogLevelInfo));
        {
            const VLogHold::VPause pause;
            log.Write(VLogRecord(L"paused", LogLevelInfo));
        }
        {
            const VLogMute quiet;
            log.Write(VLogRecord(L"muted", LogLevelInfo));
        }
        VTestThread([&] { log.Write(VLogRecord(L"beside", LogLevelInfo)); }).Join();
        EXPECT_EQ(written.Texts(), (std::vector<std::string>{"before", "paused", "beside"}));
        hold.Release();
        log.Write(VLogRecord(L"released", LogLevelInfo));
        EXPECT_EQ(written.Texts(),
                  (std::vector<std::string>{"before", "paused", "beside", "a1", "b1", "b2", "released"}));
    }
    {
        VLogHold hold;
        log.Write(VLogRecord(L"kept to the end", LogLevelInfo));
    }
    EXPECT_EQ(written.Texts().back(), "kept to the end");
}

// Past its bound a hold keeps the warnings and errors in their places and counts what it leaves out, the count told
// in its segment after what that kept, at the most serious level left out; a later hold has a bound of its own.
TEST(ProgramLog, AHoldPastItsBoundKeepsTheWarningsAndCountsTheRestInTheirSegments)
{
    VWrittenLog written(LogLevelDebug);
    VProgramLog& log = written.log;
    constexpr std::size_t Bound = 2 * (sizeof(VLogRecord) + 4 * sizeof(wchar_t));
    {
        VLogHold hold(Bound);
        hold.Segment("2");
        log.Write(VLogRecord(L"b1", LogLevelInfo));
        log.Write(VLogRecord(L"b2", LogLevelDebug));
        log.Write(VLogRecord(L"b3", LogLevelDebug));
        hold.Segment("1");
        log.Write(VLogRecord(L"a1", LogLevelInfo));
        log.Write(VLogRecord(L"a2", LogLevelError));
        log.Write(VLogRecord(L"a3", LogLevelWarn));
        hold.Segment("2");
        log.Write(VLogRecord(L"b4", LogLevelInfo));
    }
    EXPECT_EQ(written.Texts(), (std::vector<std::string>{"a2", "a3", Counted + "1", "b1", "b2", Counted + "2"}));
    // Of the counts, the second segment's left out a debug line and an info line.
    const std::vector<std::string> lines = written.Lines();
    EXPECT_NE(lines.at(5).substr(0, 37).find("info"), std::string::npos) << lines.at(5);
    {
        VLogHold hold(Bound);
        log.Write(VLogRecord(L"c1", LogLevelDebug));
    }
    EXPECT_EQ(written.Texts().back(), "c1");
}

// Warnings and errors past twice the bound are counted too, in their segment, the count at the level of the most
// serious left out: a hold of many refusals stays bounded and loses none without a word.
TEST(ProgramLog, AHoldPastTwiceItsBoundCountsTheWarningsAndErrorsToo)
{
    VWrittenLog written(LogLevelDebug);
    VProgramLog& log = written.log;
    constexpr std::size_t Bound = sizeof(VLogRecord) + 2 * sizeof(wchar_t);
    {
        VLogHold hold(Bound);
        hold.Segment("2");
        log.Write(VLogRecord(L"b1", LogLevelWarn));
        log.Write(VLogRecord(L"b2", LogLevelError));
        log.Write(VLogRecord(L"b3", LogLevelWarn));
        hold.Segment("1");
        log.Write(VLogRecord(L"a1", LogLevelError));
        log.Write(VLogRecord(L"a2", LogLevelInfo));
    }
    const std::vector<std::string> lines = written.Lines();
    EXPECT_EQ(written.Texts(), (std::vector<std::string>{Counted + "2", "b1", "b2", Counted + "1"}));
    // The first segment left out an error and an info line, the second a warning.
    EXPECT_NE(lines.at(0).substr(0, 37).find("error"), std::string::npos) << lines.at(0);
    EXPECT_NE(lines.at(3).substr(0, 37).find("warn"), std::string::npos) << lines.at(3);
}

// A hold that writes its segments before a key writes them as Release would, their counts after them, and keeps the
// later ones to the end; what it wrote no longer counts towards its bound.
TEST(ProgramLog, AHoldWritesItsSegmentsBeforeAKeyAndTheirTextLeavesItsBound)
{
    VWrittenLog written(LogLevelDebug);
    VProgramLog& log = written.log;
    constexpr std::size_t Bound = 2 * (sizeof(VLogRecord) + 2 * sizeof(wchar_t));
    VLogHold hold(Bound);
    hold.Segment("3");
    log.Write(VLogRecord(L"c1", LogLevelInfo));
    hold.Segment("1");
    log.Write(VLogRecord(L"a1", LogLevelInfo));
    log.Write(VLogRecord(L"a2", LogLevelInfo));
    hold.WriteBefore("2");
    EXPECT_EQ(written.Texts(), (std::vector<std::string>{"a1", Counted + "1"}));
    hold.Segment("2");
    log.Write(VLogRecord(L"b1", LogLevelInfo));
    hold.WriteBefore("3");
    EXPECT_EQ(written.Texts(), (std::vector<std::string>{"a1", Counted + "1", "b1"}));
    hold.Segment("4");
    log.Write(VLogRecord(L"d1", LogLevelInfo));
    hold.Release();
    EXPECT_EQ(written.Texts(), (std::vector<std::string>{"a1", Counted + "1", "b1", "c1", "d1"}));
}

// A hold inside another, each past its bound: the outer one tells in one count what both left out of its segment.
TEST(ProgramLog, AHoldInsideAnotherPassesItsCountToTheOuterOne)
{
    VWrittenLog written(LogLevelDebug);
    VProgramLog& log = written.log;
    constexpr std::size_t Bound = sizeof(VLogRecord) + 2 * sizeof(wchar_t);
    {
        VLogHold outer(Bound);
        log.Write(VLogRecord(L"a1", LogLevelInfo));
        log.Write(VLogRecord(L"a2", LogLevelInfo));
        {
            VLogHold inner(Bound);
            log.Write(VLogRecord(L"b1", LogLevelInfo));
            log.Write(VLogRecord(L"b2", LogLevelDebug));
            log.Write(VLogRecord(L"b3", LogLevelInfo));
        }
    }
    // Of the outer's own, a2; of the inner's, b2 and b3 left out by it and b1 by the outer.
    EXPECT_EQ(written.Texts(), (std::vector<std::string>{"a1", Counted + "4"}));
}
