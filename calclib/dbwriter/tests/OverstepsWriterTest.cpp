// Oversteps and kilometre scores of a ride in the database: a ride without oversteps, oversteps filled into the
// record list with their speeds, pictures, GPS points and corrections, and a kilometre row the database refuses.

#include "calclib/dbwriter/OverstepsWriter.h"
#include "c4flib/VDataBlock.h"
#include "c4flib/VMainFile.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dbwriter/MainWayRideWriter.h"
#include "calclib/dbwriter/tests/DbWriterEnteredRide.h"
#include "calclib/overstep/VKmCorruptOverstep.h"
#include "calclib/situation/VSidewayList.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <ctime>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <set>

#include <sys/wait.h>
#include <unistd.h>

namespace
{
// An overstep with the fields the writer reads set by the test.
class VTestOverstep : public VBasicOverstep
{
public:
    // Start, end and position are one point, and the three pulse counters are equal, while the
    // length is a fixed 4. A test that needs an extent or differing counters must set them itself.
    VTestOverstep(std::uint32_t kindWord, double at, std::uint32_t counter, double measured)
    {
        kind = kindWord;
        coord = start = end = at;
        // Kilometres are taken as exactly 1000 m long, counted from 1 at coordinate 0: 1500 gives
        // km 2, m 500. For a ride with kilometres of other lengths this way coordinate would not
        // agree with the ride's own.
        wayCoord = VWayCoord(static_cast<std::int32_t>(at / 1000) + 1, static_cast<float>(std::fmod(at, 1000)));
        dpp = startDpp = endDpp = counter;
        value = measured;
        length = 4;
        degree = 2;
        speeds = VSpeeds(120, 80);
        restrictionSpeeds = VSpeeds(120, 80);
    }
    // The fourth speed, 200, appears in no other test overstep, so the speed rows it leads to can
    // be found by that value alone.
    void SetSpecialSpeeds() { speeds = VSpeeds(120, 80, 80, 200); }
    void SetRadius(double radius) { bpdRadius = radius; }
};

// n oversteps 7 m apart from 1,100 m.
std::vector<VBasicOverstepPtr> Oversteps(std::size_t n, std::uint32_t counter)
{
    // Position and counter grow together: for n = 300 and counter = 1000 the last overstep lies at
    // 1100 + 7 * 299 = 3193 m with counter 1299. A ride given these oversteps has to be longer
    // than that.
    std::vector<VBasicOverstepPtr> oversteps;
    for (std::size_t i = 0; i < n; ++i)
        oversteps.push_back(boost::shared_ptr<VTestOverstep>(
            new VTestOverstep(13, 1100 + 7.0 * static_cast<double>(i), counter + static_cast<std::uint32_t>(i), 25)));
    return oversteps;
}

// The production save of a ride file in a child process: the coordinate of the ride is written again, with what
// change edits and marks changed. The child is killed once it has spent killAt of processor time inside the save
// (a clock that a loaded machine does not stretch); without killAt it runs to its end and reports the processor
// time its save took. The result is the child's wait status.
int SaveInChild(const std::wstring& path, const std::function<void(VDataSet&)>& change,
                std::optional<std::chrono::nanoseconds> killAt, std::chrono::nanoseconds* spent = nullptr)
{
    // After the fork the two processes share no ordinary memory, so the child's time comes back
    // through a pipe. The value -1, returned when the pipe or the fork fails, reads on Linux as
    // neither a normal exit nor a death by signal, and callers testing for either see a failure.
    int report[2];
    if (pipe(report) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0)
    {
        close(report[0]);
        VDataSet data;
        // Opening, loading and changing the data come before the timer is armed, so that the kill
        // time counts from the save and not from the preparation.
        bool ok = data.Open(path, VFileOpenMode::Read) && data.Load(PRM_ABS_COORD);
        if (ok)
        {
            change(data);
            // The coordinate is marked whatever change does, so each save has at least this large
            // block to write and the kill points have some work to fall into.
            data.MarkChanged(PRM_ABS_COORD);
            timer_t timer{};
            sigevent event{};
            // The timer delivers SIGKILL itself. It cannot be caught, so no destructor, handler or
            // buffer flush runs and the file stays just as the save had left it at that moment.
            event.sigev_notify = SIGEV_SIGNAL;
            event.sigev_signo = SIGKILL;
            if (killAt)
            {
                itimerspec when{};
                // A timer set to zero is disarmed, not fired at once. Point 0 would then let the
                // save run to its end, so the time is raised to at least 1 ns.
                const auto at = std::max<std::int64_t>(killAt->count(), 1);
                // The nanosecond field must stay below one second: 1,500,000,000 ns becomes 1 s
                // and 500,000,000 ns. A larger value there makes timer_settime fail.
                when.it_value.tv_sec = static_cast<time_t>(at / 1000000000);
                when.it_value.tv_nsec = static_cast<long>(at % 1000000000);
                // The flags are 0, so the time is relative: it runs from this call, not from the
                // start of the child, whose clock already holds the time spent on loading.
                ok = timer_create(CLOCK_PROCESS_CPUTIME_ID, &event, &timer) == 0 &&
                     timer_settime(timer, 0, &when, nullptr) == 0;
            }
            timespec start{}, end{};
            clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &start);
            // If the timer could not be set the save is skipped, and the child ends with code 3
            // instead of passing for one that outran its kill point.
            ok = ok && data.Save(L"");
            clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &end);
            const std::int64_t took = (end.tv_sec - start.tv_sec) * 1000000000LL + (end.tv_nsec - start.tv_nsec);
            // Eight bytes fit into an empty pipe in one piece, so the child does not have to wait
            // here for the parent to read.
            ok = ok && write(report[1], &took, sizeof took) == sizeof took;
        }
        // _exit leaves without running the exit handlers and static destructors copied from the
        // test process, and without destroying data. An ordinary exit could act on the database
        // connection that the child inherited from the parent.
        _exit(ok ? 0 : 3);
    }
    // The parent has to close its own writing end before it reads. A pipe reports its end only
    // when no writing end is open, so with this one open the read below would wait forever for a
    // child killed before its report.
    close(report[1]);
    std::int64_t took = 0;
    // This waits until the child reports or dies. A killed child gives a read of 0 bytes, so
    // reported stays false and *spent keeps what the caller put there.
    const bool reported = child > 0 && read(report[0], &took, sizeof took) == sizeof took;
    close(report[0]);
    int status = -1;
    // The child is collected even when it reported nothing; otherwise each killed one would remain
    // as a zombie until the test process ends.
    if (child > 0)
        waitpid(child, &status, 0);
    if (spent && reported)
        *spent = std::chrono::nanoseconds(took);
    return status;
}

// The oversteps added to a ride and marked changed.
std::function<void(VDataSet&)> AddOversteps(const std::vector<VBasicOverstepPtr>& added)
{
    // The list is captured by value: callers pass a temporary, as in AddOversteps(Oversteps(300,
    // 1000)), which is gone by the time the returned function runs.
    return [added](VDataSet& data)
    {
        data.GetOverstepCorrectionList().AddDetected(added);
        data.MarkChanged(PRM_OVRS3);
    };
}

// What a save changes in a ride file as a reader finds it: the payload checksum of each listed block by data type,
// and the ride header.
struct VStoredState
{
    // The type is the key, so of two blocks with one type only the later would be kept here.
    // ExpectWholeAndStored is what checks that no type occurs twice.
    std::map<std::uint32_t, std::uint32_t> crcs;
    std::vector<std::uint8_t> header;
};

// The checksums come from the block list and the payloads are not read, so equal states mean equal
// listed blocks. That the payloads can be read is checked separately by ExpectWholeAndStored.
VStoredState ReadStoredState(const VFileName& file)
{
    VMainFile ride;
    ride.Open(file.GetFullName(), VFileOpenMode::Read);
    VStoredState state;
    for (std::size_t i = 0; i < ride.GetBlockCount(); ++i)
        state.crcs[ride.GetEntry(i)->copy.GetDataType()] = ride.GetEntry(i)->copy.GetCrc();
    // The header is copied out because the pointer belongs to ride, which ends with this function.
    state.header.assign(ride.GetUserHeader(), ride.GetUserHeader() + VDataFileLayout::RideHeaderSize);
    return state;
}

// Oversteps reach the database here in two ways. Write hands the writer records made by the test,
// which gives free choice of hash, correction and pictures; WriteRideWithOversteps puts them into
// a ride file first, so that reading the file is tested as well.
class OverstepsWriter : public DbWriter
{
protected:
    // Saves copies of the original with change in a child: one to its end, then one killed at each of points
    // moments spread over the processor time of the quickest whole save so far, each copy then given to check.
    // settle is first given a copy as before the save and the one saved whole. Most of the children are killed.
    void KillSaveAtPoints(const VFileName& original, const std::string& prefix,
                          const std::function<void(VDataSet&)>& change, int points,
                          const std::function<void(const VFileName& untouched, const VFileName& saved)>& settle,
                          const std::function<void(const VFileName& killed)>& check)
    {
        const auto copyAs = [&](const std::string& name)
        {
            const std::filesystem::path path = folder / (prefix + name);
            // copy_file fails when the target exists, so the names must differ within the test's
            // folder. The prefix keeps apart the copies of several calls made in one test.
            std::filesystem::copy_file(WStringToString(original.GetFullName()), path);
            return VFileName(StringToWString(path.string()));
        };
        const VFileName untouched = copyAs("untouched.c4f");
        const VFileName saved = copyAs("saved whole.c4f");
        std::chrono::nanoseconds spent{};
        // This run without a kill gives both the finished file to compare with and the first
        // measure of how long a save takes. The kill points below are spread over that time.
        const int clean = SaveInChild(saved.GetFullName(), change, std::nullopt, &spent);
        // A failed ASSERT returns from this helper only, before any kill is tried; the test that
        // called it goes on.
        ASSERT_TRUE(WIFEXITED(clean) && WEXITSTATUS(clean) == 0);
        // This has to come before the loop: check compares each killed copy with what settle has
        // recorded.
        settle(untouched, saved);
        int killed = 0;
        for (int point = 0; point < points; ++point)
        {
            const VFileName file = copyAs("killed " + std::to_string(point) + ".c4f");
            // Preset to the present measure because SaveInChild leaves it alone when the child is
            // killed. The minimum below then changes nothing for a killed child and shrinks the
            // span only after a faster whole save.
            std::chrono::nanoseconds took = spent;
            // The points run from 0 to the whole measured time: with 100 points and 99 ms, point 0
            // falls at the start, point 50 at 50 ms and point 99 at 99 ms. The divisor needs at
            // least two points.
            const int status = SaveInChild(file.GetFullName(), change, spent * point / (points - 1), &took);
            SCOPED_TRACE("killed at " + std::to_string(point) + " of " + std::to_string(points));
            killed += WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
            // A save's processor time varies with what else the machine runs (the caches and cores it shares): one
            // that ended before its point took less than the save measured, and the points after it spread over
            // that.
            spent = std::min(spent, took);
            check(file);
            // A temporary copy of a killed compaction is gone once the file is next opened for writing.
            VMainFile ride;
            // Opened for writing only after check, which has to see the file as the kill left it
            // and not after this opening has tidied up.
            ride.Open(file.GetFullName(), VFileOpenMode::ReadWrite);
            const std::filesystem::path saved = WStringToString(file.GetFullName());
            // Both the extension and the name of this copy must match, so that a file left over
            // from another copy in the same folder is not blamed on this one.
            for (const auto& entry : std::filesystem::directory_iterator(saved.parent_path()))
                EXPECT_FALSE(entry.path().extension() == ".part" &&
                             entry.path().filename().string().find(saved.filename().string()) != std::string::npos)
                    << entry.path();
        }
        // Guards against a run that proves nothing because the children finished before their
        // points: of 100 points at least 51 must have ended in a kill, of 60 at least 31.
        EXPECT_GT(killed, points / 2);
    }

    // The record list is used as given, without the ride file's own oversteps being read. The ride
    // must already be registered, since its trailId is what the rows are tied to.
    std::wstring Write(VEnteredRide& ride, VOverstepWriterData& data)
    {
        return RunWriter(
            db, [&](VIBTransaction& transaction)
            { return WriteOverstepRecordsToDatabase(db, transaction, *ride.data, ride.trailId, nullptr, data); });
    }

    // A ride file whose overstep block holds the given detected oversteps; change edits the stored data set
    // before it is saved (corrections, pictures).
    VFileName WriteRideWithOversteps(const std::string& fileName, const std::vector<VBasicOverstepPtr>& oversteps,
                                     const std::function<void(VDataSet&)>& change = {},
                                     const std::vector<double>& kmLengths = std::vector<double>(9, 1000))
    {
        const VFileName file = WriteRide(fileName, kmLengths);
        VDataSet stored;
        // The checks in this helper are EXPECT and not ASSERT because ASSERT returns without a
        // value, which a function with a result does not allow.
        EXPECT_TRUE(stored.Open(file.GetFullName(), VFileOpenMode::Read));
        EXPECT_TRUE(stored.Load(PRM_ABS_COORD));
        stored.GetOverstepCorrectionList().AddDetected(oversteps);
        stored.MarkChanged(PRM_OVRS3);
        // Called after the oversteps were added and marked, so change can already work on the
        // entries of the list, for example correct the first one.
        if (change)
            change(stored);
        EXPECT_TRUE(stored.Save(L"")) << WStringToString(stored.GetLastError());
        return file;
    }

    // The ride file as a reader finds it: every block listed reads whole, no data type twice; then its
    // oversteps as the database writer stores them. The number of rows stored.
    std::int64_t ExpectWholeAndStored(const VFileName& file)
    {
        {
            VMainFile ride;
            ride.Open(file.GetFullName(), VFileOpenMode::Read);
            std::set<std::uint32_t> types;
            // Reading each listed block finds a list entry whose payload was not completely
            // written, which the list alone would not show.
            for (std::size_t i = 0; i < ride.GetBlockCount(); ++i)
            {
                const std::uint32_t type = ride.GetEntry(i)->copy.GetDataType();
                EXPECT_TRUE(types.insert(type).second) << "two blocks of type " << type;
                VDataBlock block;
                EXPECT_TRUE(block.Read(ride.GetBlock(i), VPayloadUse::Copy)) << "block of type " << type;
                ride.UnmapBlock(i);
            }
        }
        // ride of the inner block has closed the file by now. Each copy is entered under its own
        // file name, so the count returned below holds the rows of this copy alone.
        VEnteredRide ride = EnterRide(db, file);
        EXPECT_EQ(RunWriter(db, [&](VIBTransaction& transaction)
                            { return WriteOverstepsToDatabase(db, transaction, ride.data, ride.trailId, nullptr); }),
                  L"");
        return RowsOf("msr_oversteps", file.GetName());
    }

    // Count binds one parameter, and these statements have none, so a condition that uses it is
    // appended at the end. A statement with " where " gets it after "and", another after "where".
    // The statement must therefore not end in "group by" or "order by", nor have an "or" outside
    // brackets in its condition.
    std::int64_t Select(const std::string& sql)
    {
        return Count(sql + (sql.find(" where ") == std::string::npos ? " where " : " and ") +
                         "cast(? as varchar(8)) <> ''",
                     L"x");
    }
};
} // namespace

TEST_F(OverstepsWriter, RideWithoutOverstepsGetsItsKilometreRowsAndCounters)
{
    const VFileName file = WriteRide("without oversteps.c4f");
    const std::wstring name = file.GetName();
    bool written = false;
    EXPECT_EQ(WriteMainWayRideToDatabase(file, db, nullptr, false, {0}, written), L"");
    EXPECT_TRUE(written);
    EXPECT_TRUE(LogHas(L"В файле отсутствуют отступления"));
    EXPECT_EQ(RowsOf("msr_oversteps", name), 0);
    const std::int64_t kms = RowsOf("msr_count_oversteps", name);
    EXPECT_GE(kms, 8);
    // Compared with the count of all the ride's rows: each kilometre must meet the whole
    // condition, not just some of them.
    EXPECT_EQ(Count("select count(*) from msr_count_oversteps k join msr_trail r on k.msr_trail_id = r.id "
                    "where r.filename = ? and k.work_len > 0 and k.suzh2 = 0 and k.penalty = 0 "
                    "and k.first_overstep_coord is null",
                    name),
              kms);
    EXPECT_EQ(Column("otst_count", name), 0);
    EXPECT_EQ(Column("case when otst_date is null then 0 else 1 end", name), 1);
    // The instruction reference is filled although the ride has no overstep to be judged by it.
    EXPECT_GE(Column("enu_tsp_515_id", name), 1);

    // Entered again: the same rows, none twice.
    EXPECT_EQ(WriteMainWayRideToDatabase(file, db, nullptr, true, {0}, written), L"");
    EXPECT_EQ(RowsOf("msr_count_oversteps", name), kms);
}

TEST_F(OverstepsWriter, OverstepRowsCarryTheirValuesSpeedsPicturesAndCorrections)
{
    VSyntheticRide synthetic;
    // Built here and not through WriteRide because the test asks the same object for frame numbers
    // later.
    synthetic.SetKilometres(1, std::vector<double>(9, 1000));
    synthetic.directionCode = 12345;
    synthetic.wayText = "1";
    const std::filesystem::path path = folder / "oversteps.c4f";
    synthetic.Write(path);
    const VFileName file(StringToWString(path.string()));
    const std::wstring name = file.GetName();
    VEnteredRide ride = EnterRide(db, file);
    ASSERT_GT(ride.trailId, 0);
    ASSERT_TRUE(ride.data->Load(PRM_DPP));
    const VAbsCoordData& coord = ride.data->GetAbsCoord();
    const VUlongParameter& dpp = ride.data->GetUlongParameter(PRM_DPP);
    // The oversteps take the coordinate stored for a frame, not the round metre asked for, so each
    // lies exactly on a frame and the gap's pictures can be given that same frame.
    const auto at = [&](std::uint64_t frame) { return coord.GetItem(frame); };
    const std::uint64_t f1 = synthetic.GetFrame(1500), f2 = synthetic.GetFrame(2500), f4 = synthetic.GetFrame(4500),
                        f5 = synthetic.GetFrame(5500);

    VOverstepWriterData data;
    data.hasOversteps = true;
    data.instruction = 2;
    // The overstep is returned because the record shares it by pointer: what the lines below set
    // on it afterwards is seen by the writer too.
    const auto add = [&](boost::shared_ptr<VTestOverstep> overstep, std::int32_t correction = 0)
    {
        VOverstepRecord record;
        record.overstep = overstep;
        record.correctionKind = correction;
        // The highest bit is set on purpose. The column is signed, so the value has to come back
        // as 0xF000000000000001 - 2^64 = -1152921504606846975, the number the query below looks
        // for.
        record.hash = 0xF000000000000001ull;
        data.oversteps.push_back(record);
        return overstep;
    };
    // A narrowing with special categories, a long comment and a radius at the limit.
    auto narrow = add(boost::make_shared<VTestOverstep>(2, at(f1), dpp.GetItem(f1), 1520));
    narrow->SetSpecialSpeeds();
    narrow->SetRadius(50000);
    // Longer than the column takes: of the 1500 letters 998 are expected back. The text is
    // Cyrillic, so the limit is checked with letters that need more than one byte in UTF-8.
    narrow->AddComment(std::wstring(1500, L'ж'));
    // A kind the type table lacks, twice; a gap with its picture.
    add(boost::make_shared<VTestOverstep>(0x7777, at(f2), 0, 1));
    add(boost::make_shared<VTestOverstep>(0x7777, at(f2) + 10, 0, 1));
    auto gap = add(boost::make_shared<VTestOverstep>(21, at(f4), 0, 35));
    // Just under the limit: the fraction is expected to be cut off and give 49999. Rounding would
    // give 50000, the value stored for the narrowing above.
    gap->SetRadius(49999.9);
    // A widening removed by the operator.
    add(boost::make_shared<VTestOverstep>(1, at(f5), dpp.GetItem(f5), 1548), 1);
    const std::vector<unsigned char> jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3};
    // Two pictures share the gap's frame but differ in length and format, 7 bytes against 8, so
    // the stored length and type tell which of them was taken.
    data.railPictures.push_back({f4, 1, jpeg});
    data.railPictures.push_back({f4, 2, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}});

    ASSERT_EQ(Write(ride, data), L"");
    const std::string trail = " where msr_trail_id = " + std::to_string(ride.trailId);
    // Of the five records the two of the unknown kind are left out and reported in the log. The
    // one removed by the operator still gets its row and is part of the counter.
    EXPECT_EQ(RowsOf("msr_oversteps", name), 3);
    EXPECT_EQ(Column("otst_count", name), 3);
    EXPECT_EQ(Column("enu_tsp_515_id", name), 2);
    EXPECT_TRUE(LogHas(L"В справочнике типов отступлений отсутствует запись для отступления 30583"));

    // The narrowing: its values, the radius limit, the comment cut to its column, no GPS at a counter of 0.
    EXPECT_EQ(Select("select count(*) from msr_oversteps" + trail +
                     " and enu_oversteps_type_id = 2 and degree = 2 and km = 2 and speed1 = 120 and speed2 = 80"
                     " and bpd_radius = 50000 and char_length(comment) = 998 and manual_exclude = 0"
                     " and corr_link = -1152921504606846975"),
              1);
    // Counts only the rows for speed 200, the last of the four special speeds; the rows of the
    // other speeds do not enter the eight.
    EXPECT_EQ(Select("select count(*) from msr_speedlim_ovrst s join msr_oversteps o on s.msr_oversteps_id = o.id" +
                     trail + " and s.speed = 200 and s.speedlim = -1"),
              8);
    EXPECT_EQ(Select("select count(*) from msr_oversteps" + trail +
                     " and enu_oversteps_type_id = 21 and bpd_radius = 49999 and latitude is null"
                     " and picture_mime_type = 'image/jpeg' and octet_length(picture) = 7"),
              1);
    // The corrected widening: stored with its mark; its kilometre row carries the score before the correction.
    EXPECT_EQ(
        Select("select count(*) from msr_oversteps" + trail + " and enu_oversteps_type_id = 1 and manual_exclude = 1"),
        1);
    // The kilometre is found with its start included and its end excluded, so that an overstep
    // lying on a border belongs to one row only.
    EXPECT_EQ(Select("select count(*) from msr_count_oversteps" + trail +
                     " and start_abs <= " + std::to_string(at(f5)) + " and end_abs > " + std::to_string(at(f5)) +
                     " and ush2 = 1 and penalty_before_corr is not null"
                     " and enu_summ_mark_before_corr is not null"),
              1);
    EXPECT_EQ(Select("select count(*) from msr_count_oversteps" + trail +
                     " and start_abs <= " + std::to_string(at(f1)) + " and end_abs > " + std::to_string(at(f1)) +
                     " and suzh2 = 1 and first_overstep_coord is not null"),
              1);
    // Counted over the whole ride: the score before correction must be empty in the kilometres
    // that have no corrected overstep, the one with the narrowing among them.
    EXPECT_EQ(Select("select count(*) from msr_count_oversteps" + trail + " and penalty_before_corr is not null"), 1);
}

TEST_F(OverstepsWriter, RefusedKilometreRowEndsTheStepAndKeepsTheOldRows)
{
    const VFileName file = WriteRide("refused km.c4f");
    const std::wstring name = file.GetName();
    bool written = false;
    ASSERT_EQ(WriteMainWayRideToDatabase(file, db, nullptr, false, {0}, written), L"");
    const std::int64_t kms = RowsOf("msr_count_oversteps", name);
    ASSERT_GT(kms, 0);
    // Only one kilometre of the ride is refused, so the step fails amid its rows. The count at the
    // end shows that the rows of the other kilometres were neither lost nor doubled.
    Exec("alter table msr_count_oversteps add constraint chk_test_km check (km <> 5)");
    const std::wstring result = WriteMainWayRideToDatabase(file, db, nullptr, true, {0}, written);
    Exec("alter table msr_count_oversteps drop constraint chk_test_km");
    EXPECT_FALSE(written);
    EXPECT_NE(result.find(L"Занесение отступлений: "), std::wstring::npos);
    // Written in capitals because Firebird stores names given without quotes in upper case and
    // reports them so.
    EXPECT_NE(result.find(L"CHK_TEST_KM"), std::wstring::npos);
    EXPECT_EQ(RowsOf("msr_count_oversteps", name), kms);
}

TEST_F(OverstepsWriter, CancelDuringTheOverstepsEndsTheWriter)
{
    const VFileName file = WriteRide("cancelled oversteps.c4f");
    VEnteredRide ride = EnterRide(db, file);
    ASSERT_GT(ride.trailId, 0);
    VOverstepWriterData data;
    data.hasOversteps = true;
    data.instruction = 2;
    for (int i = 0; i < 5; ++i)
        data.oversteps.push_back({boost::make_shared<VTestOverstep>(2, 1500 + 10 * i, 0, 1520)});
    // Two questions are answered with "go on", which with five oversteps puts the cancel amid the
    // records rather than at the start.
    VRecordingProgress progress(2);
    VIBTransaction transaction;
    db->StartTransaction(transaction);
    EXPECT_EQ(WriteOverstepRecordsToDatabase(db, transaction, *ride.data, ride.trailId, &progress, data),
              OperationCanceledMarker);
    // The writer was handed an open transaction and only reports the cancel; undoing the rows
    // already inserted is left to the caller, here the test.
    db->Rollback(transaction);
    EXPECT_EQ(RowsOf("msr_oversteps", file.GetName()), 0);
}

// The registration of a new ride and its oversteps share one transaction: a cancel in the oversteps undoes both.
TEST_F(OverstepsWriter, CancelDuringTheOverstepsOfANewRideLeavesNoRide)
{
    const auto overstep = [](double at) { return boost::make_shared<VTestOverstep>(2, at, 0, 1520); };
    const VFileName file = WriteRideWithOversteps("cancelled new ride.c4f", {overstep(1500), overstep(2500)});
    // The question at the start answers "go on", the one at the first overstep "cancelled".
    VRecordingProgress progress(1);
    bool written = true;
    // Step 0 comes first and shares the registration's transaction. When step 4 alone is chosen, a
    // cancel among the marks leaves the ride registered, as
    // CancelDuringAStepKeepsWhatWasCommittedBefore expects.
    EXPECT_EQ(WriteMainWayRideToDatabase(file, db, &progress, false, {0, 4}, written), OperationCanceledMarker);
    EXPECT_FALSE(written);
    EXPECT_TRUE(progress.Showed(L"Откат измерений"));
    EXPECT_EQ(Count("select count(*) from msr_trail where filename = ?", file.GetName()), 0);
}

TEST_F(OverstepsWriter, OverstepOnAnExitToASideTrackIsExcluded)
{
    const VFileName file = WriteRide("exit oversteps.c4f");
    VEnteredRide ride = EnterRide(db, file);
    ASSERT_GT(ride.trailId, 0);
    const VAbsCoordData& coord = ride.data->GetAbsCoord();
    VSidewayList& sideways = ride.data->GetSidewayList();
    // The side track is given in frames, so its limits of 1000 m and 2000 m are first turned into
    // indexes. Of the two narrowings below, 1500 m lies inside it and 3500 m outside.
    sideways.Add({coord.FindIndex(1000, VClamp::On), coord.FindIndex(2000, VClamp::On), SIDEWAY_EXIT});
    // The list was filled by hand and not read from the ride file, so its loaded flag is set by
    // hand as well.
    sideways.loaded = true;
    ride.data->MarkChanged(PRM_SIDEWAYS);
    VOverstepWriterData data;
    data.hasOversteps = true;
    data.instruction = 2;
    data.oversteps.push_back({boost::make_shared<VTestOverstep>(2, 1500, 0, 1520)});
    data.oversteps.push_back({boost::make_shared<VTestOverstep>(2, 3500, 0, 1520)});
    ASSERT_EQ(Write(ride, data), L"");
    const std::string trail = " where msr_trail_id = " + std::to_string(ride.trailId);
    EXPECT_EQ(Select("select count(*) from msr_oversteps" + trail +
                     " and abscoord = 1500 and exclude = 1 and exclude_reason = 'Съезд на боковой путь'"),
              1);
    EXPECT_EQ(Select("select count(*) from msr_oversteps" + trail + " and abscoord = 3500 and exclude = 0"), 1);
    // The excluded narrowing is not scored.
    EXPECT_EQ(Select("select sum(suzh2) from msr_count_oversteps" + trail), 1);
}

TEST(OverstepPictures, MimeTypeFollowsTheFormat)
{
    // Bytes of no known format and an empty picture must both get the general type. The empty one
    // also covers a test of the first bytes made without looking at the length.
    const std::pair<std::vector<unsigned char>, std::string> cases[] = {
        {{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0}, "image/png"},
        {{0xFF, 0xD8, 0xFF, 0xDB}, "image/jpeg"},
        {{'B', 'M', 0, 0}, "image/bmp"},
        {{'G', 'I', 'F', '8', '9', 'a'}, "image/gif"},
        {{1, 2, 3}, "application/octet-stream"},
        {{}, "application/octet-stream"},
    };
    for (const auto& [bytes, type] : cases)
        EXPECT_EQ(PictureMimeType(bytes), type);
}

TEST_F(OverstepsWriter, StoredOverstepsOfTheRideFileGiveTheirRows)
{
    const VFileName file = WriteRide("stored oversteps.c4f");
    std::uint64_t hash = 0;
    {
        VDataSet stored;
        ASSERT_TRUE(stored.Open(file.GetFullName(), VFileOpenMode::Read));
        VOverstepCorrectionList& list = stored.GetOverstepCorrectionList();
        list.AddDetected({boost::shared_ptr<VTestOverstep>(new VTestOverstep(13, 1500, 100, 25)),
                          boost::shared_ptr<VTestOverstep>(new VTestOverstep(13, 2500, 200, 26))});
        // Taken before the save and compared with corr_link after the file has been read again, so
        // the hash must not change on the way through the file. Entry 1 is the overstep at 2500 m,
        // the second one added.
        hash = list.GetEntries()[1]->GetHash();
        stored.MarkChanged(PRM_OVRS3);
        ASSERT_TRUE(stored.Save(L"")) << WStringToString(stored.GetLastError());
    }
    VEnteredRide ride = EnterRide(db, file);
    ASSERT_EQ(RunWriter(db, [&](VIBTransaction& transaction)
                        { return WriteOverstepsToDatabase(db, transaction, ride.data, ride.trailId, nullptr); }),
              L"");
    const std::wstring name = file.GetName();
    EXPECT_EQ(RowsOf("msr_oversteps", name), 2);
    // The hash is unsigned in the program and signed in the column, hence the cast; without it a
    // hash with the highest bit set would be printed as a number the column cannot hold.
    EXPECT_EQ(Count("select count(*) from msr_oversteps o join msr_trail r on o.msr_trail_id = r.id "
                    "where r.filename = ? and o.num_in_corr = 0 and o.abscoord = 2500 and o.corr_link = " +
                        std::to_string(static_cast<std::int64_t>(hash)),
                    name),
              1);
    EXPECT_EQ(Column("otst_count", name), 2);
}

TEST_F(OverstepsWriter, RailGapAndTapePicturesOfTheRideFileAreStored)
{
    // This ride is not written to a file; it only tells which frame lies at 4500 m.
    VSyntheticRide synthetic;
    const std::uint64_t gapFrame = synthetic.GetFrame(4500);
    // The three pictures are 7, 10 and 12 bytes long, so the length of a stored picture is enough
    // to tell which one it is.
    const std::vector<unsigned char> left = {0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3};
    const std::vector<unsigned char> right = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 4, 5};
    const std::vector<unsigned char> tape = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 6, 7, 8, 9};
    bool swapped = false;
    const VFileName file = WriteRideWithOversteps(
        "pictures.c4f", {boost::make_shared<VTestOverstep>(21, 4500, 0, 35)},
        [&](VDataSet& stored)
        {
            const auto picture =
                [](std::int32_t index, std::int32_t type, std::uint32_t dpp, const std::vector<unsigned char>& bytes)
            {
                VPicture result;
                result.index = index;
                result.type = type;
                result.dpp = dpp;
                result.data = bytes;
                return result;
            };
            VPictureList& rail = stored.GetPictureList(PRM_PICTURES);
            const auto frame = static_cast<std::int32_t>(gapFrame);
            // A picture 40 frames before the gap. Only 2 bytes long, it would show in the stored
            // length if the writer took the first picture on the rail instead of the one at the
            // gap's frame.
            rail.Add(picture(frame - 40, 1, 0, {1, 2}));
            rail.Add(picture(frame, 1, 0, left));
            rail.Add(picture(frame, 2, 0, right));
            stored.MarkChanged(PRM_PICTURES);
            // Tape pictures keep the kilometre in the pulse count: ГРК of km 2, the additional tape of km 3.
            VPictureList& tapes = stored.GetTrackMeasureList();
            tapes.Add(picture(1, 3, 2, tape));
            tapes.Add(picture(2, 4, 3, tape));
            stored.MarkChanged(PRM_TRACKMEASURE);
            ASSERT_TRUE(stored.Load(PRM_SPEED));
            // The sides change places when the sign of the speed and the direction of movement
            // disagree: 1 and -1 give -1, so the 10 bytes of type 2 are expected; 1 and 1 give 1,
            // and the 7 bytes of type 1 are.
            swapped =
                stored.GetParameter(PRM_SPEED).GetSign() * static_cast<std::int8_t>(stored.GetMoveDirection()) < 0;
        });
    const std::wstring name = file.GetName();
    bool written = false;
    ASSERT_EQ(WriteMainWayRideToDatabase(file, db, nullptr, false, {0}, written), L"");
    EXPECT_TRUE(written);
    const std::size_t expected = (swapped ? right : left).size();
    EXPECT_EQ(Count("select octet_length(o.picture) from msr_oversteps o join msr_trail r on o.msr_trail_id = r.id "
                    "where r.filename = ? and o.enu_oversteps_type_id = 21",
                    name),
              static_cast<std::int64_t>(expected));
    const std::string km = "select count(*) from msr_count_oversteps k join msr_trail r on k.msr_trail_id = r.id "
                           "where r.filename = ? and ";
    EXPECT_EQ(Count(km + "k.km = 2 and octet_length(k.picture_grk) = 12 and k.picture_dop is null", name), 1);
    EXPECT_EQ(Count(km + "k.km = 3 and octet_length(k.picture_dop) = 12 and k.picture_grk is null", name), 1);
    // Two over the whole ride: together with the two checks above, no other kilometre may have
    // received a tape picture.
    EXPECT_EQ(Count(km + "(k.picture_grk is not null or k.picture_dop is not null)", name), 2);
}

TEST_F(OverstepsWriter, ScoringLeavesTheStoredExclusionOfTheOverstepsAsTheRideFileHoldsIt)
{
    // A kilometre marked corrupt: its scoring excludes every overstep in it.
    const VFileName file =
        WriteRideWithOversteps("corrupt km.c4f", {boost::make_shared<VTestOverstep>(KM_CORRUPT_TYPE, 1200, 0, 0),
                                                  boost::make_shared<VTestOverstep>(2, 1500, 0, 1520)});
    VEnteredRide ride = EnterRide(db, file);
    ASSERT_EQ(RunWriter(db, [&](VIBTransaction& transaction)
                        { return WriteOverstepsToDatabase(db, transaction, ride.data, ride.trailId, nullptr); }),
              L"");
    const std::wstring name = file.GetName();
    EXPECT_EQ(RowsOf("msr_oversteps", name), 2);
    EXPECT_EQ(Count("select count(*) from msr_oversteps o join msr_trail r on o.msr_trail_id = r.id "
                    "where r.filename = ? and o.exclude = 0",
                    name),
              2);
    // The records in memory are looked at too. The writer was given this same data set, so an
    // exclusion set on them for the scoring and not taken back would show here even with correct
    // rows in the database.
    for (const VOverstepAnalysisPtr& record : ride.data->GetOverstepCorrectionList().GetEntries())
        EXPECT_FALSE(record->IsExcluded()) << WStringToString(record->GetDescription());
    // The kilometre itself is scored as corrupt.
    EXPECT_EQ(Count("select count(*) from msr_count_oversteps k join msr_trail r on k.msr_trail_id = r.id "
                    "where r.filename = ? and k.start_abs <= 1200 and k.end_abs > 1500 and k.work_len = 0 "
                    "and k.enu_summ_mark_id = 0",
                    name),
              1);
}

TEST_F(OverstepsWriter, OverstepTheDatabaseRefusesFailsTheRideAndKeepsItsOldRows)
{
    const VFileName file =
        WriteRideWithOversteps("refused overstep.c4f", {boost::make_shared<VTestOverstep>(2, 1500, 0, 1520),
                                                        boost::make_shared<VTestOverstep>(2, 2500, 0, 1530)});
    const std::wstring name = file.GetName();
    bool written = false;
    ASSERT_EQ(WriteMainWayRideToDatabase(file, db, nullptr, false, {0}, written), L"");
    ASSERT_EQ(RowsOf("msr_oversteps", name), 2);
    // The check refuses one value of the two, so the overstep of 1520 is still acceptable. Unlike
    // a kind missing from the type table, which is logged and passed over, a refused row must fail
    // the whole step.
    Exec("alter table msr_oversteps add constraint chk_test_overstep check (val <> 1530)");
    const std::wstring result = WriteMainWayRideToDatabase(file, db, nullptr, true, {0}, written);
    Exec("alter table msr_oversteps drop constraint chk_test_overstep");
    EXPECT_FALSE(written);
    EXPECT_NE(result.find(L"Не удалось добавить отступление"), std::wstring::npos);
    EXPECT_NE(result.find(L"CHK_TEST_OVERSTEP"), std::wstring::npos);
    EXPECT_EQ(RowsOf("msr_oversteps", name), 2);
}

TEST_F(OverstepsWriter, CorrectedCopyEqualToItsMeasuredRecordIsStoredBesideIt)
{
    const VFileName file = WriteRideWithOversteps(
        "corrected.c4f", {boost::make_shared<VTestOverstep>(2, 1500, 0, 1520)},
        [](VDataSet& stored)
        {
            VOverstepCorrectionList& list = stored.GetOverstepCorrectionList();
            std::wstring message;
            // A failed ASSERT leaves only this lambda. The ride would then be saved without the
            // correction, and the counts below would fail as well.
            ASSERT_EQ(list.ApplyCorrection(*list.GetEntries()[0], 1, 1, 0, message), L"");
        });
    const std::wstring name = file.GetName();
    bool written = false;
    ASSERT_EQ(WriteMainWayRideToDatabase(file, db, nullptr, false, {0}, written), L"");
    EXPECT_TRUE(written);
    // Both records have the same place and value, so a writer that told records apart by these
    // alone would store one row instead of two.
    EXPECT_EQ(Count("select count(*) from msr_oversteps o join msr_trail r on o.msr_trail_id = r.id "
                    "where r.filename = ? and o.abscoord = 1500 and o.val = 1520",
                    name),
              2);
    // Of the two rows only one has both num_in_corr = 0 and the operator's mark, so the measured
    // record and its corrected copy remain distinguishable in the database.
    EXPECT_EQ(Count("select count(*) from msr_oversteps o join msr_trail r on o.msr_trail_id = r.id "
                    "where r.filename = ? and o.num_in_corr = 0 and o.manual_exclude = 1",
                    name),
              1);
}

TEST_F(OverstepsWriter, PassportThatCoversNoneOfTheRideIsAnErrorAndPartialCoverTellsOfTheOverstepsLeftOut)
{
    // The passport of the database runs from 1000 m (km 1) to km 12 m 500.
    const auto overstep = [](double at) { return boost::make_shared<VTestOverstep>(2, at, 0, 1520); };
    {
        SCOPED_TRACE("no cover: the ride's 900 m lie before km 1 of the passport");
        // A single kilometre of 900 m: the ride ends before the 1000 m at which the passport
        // begins, and the overstep at 500 m has nothing to be scored against.
        const VFileName file = WriteRideWithOversteps("outside.c4f", {overstep(500)}, {}, {900});
        bool written = true;
        const std::wstring result = WriteMainWayRideToDatabase(file, db, nullptr, false, {0}, written);
        EXPECT_FALSE(written);
        EXPECT_NE(result.find(L"Занесение отступлений: "), std::wstring::npos) << WStringToUtf8(result);
        EXPECT_NE(result.find(L"не покрывает"), std::wstring::npos) << WStringToUtf8(result);
        // Neither table may have rows: the failure must not leave the oversteps stored without
        // their kilometres.
        EXPECT_EQ(RowsOf("msr_count_oversteps", file.GetName()), 0);
        EXPECT_EQ(RowsOf("msr_oversteps", file.GetName()), 0);
    }
    {
        SCOPED_TRACE("partial cover: the ride's 15 km run beyond the end of the passport");
        // Kept in variables because the test later searches the log for the description of the
        // outer one. At 14500 m it is within the ride but past the end of the passport.
        const auto inside = overstep(1500), outside = overstep(14500);
        const VFileName file =
            WriteRideWithOversteps("partly.c4f", {inside, outside}, {}, std::vector<double>(15, 1000));
        bool written = false;
        // Stored all the same: the notice is an information line, no error of the ride.
        EXPECT_EQ(WriteMainWayRideToDatabase(file, db, nullptr, false, {0}, written), L"");
        EXPECT_TRUE(written);
        const std::wstring notice = L"Занесение отступлений: Отступления вне границ участков балльной оценки";
        EXPECT_EQ(LogLevelOf(notice), LogLevelInfo);
        EXPECT_EQ(LogLevelOf(outside->GetDescription()), LogLevelInfo) << "the overstep left out is named";
        // The overstep beyond the passport is stored like the other; being left out concerns the
        // scoring only.
        EXPECT_EQ(RowsOf("msr_oversteps", file.GetName()), 2);
        EXPECT_GT(RowsOf("msr_count_oversteps", file.GetName()), 0);
    }
}

TEST_F(OverstepsWriter, RideFileSaveKilledAtAnyPointLeavesAWholeFileTheWriterAccepts)
{
    const VFileName original = WriteRideWithOversteps("saved.c4f", Oversteps(2, 100));
    // The rows of the file before its save and after it.
    std::int64_t before = 0, after = 0;
    // The first two of the added oversteps lie where the stored two are and differ from them only
    // in their counters. The row counts before and after are therefore measured on real copies and
    // not written down as numbers.
    KillSaveAtPoints(
        original, "", AddOversteps(Oversteps(300, 1000)), 100,
        [&](const VFileName& untouched, const VFileName& saved)
        {
            before = ExpectWholeAndStored(untouched);
            after = ExpectWholeAndStored(saved);
            // With equal counts the check of the killed copies could not tell an old file from a
            // new one.
            ASSERT_NE(before, after);
        },
        [&](const VFileName& killed)
        {
            const std::int64_t rows = ExpectWholeAndStored(killed);
            // A count between the two would mean that the reader was given part of the new
            // oversteps.
            EXPECT_TRUE(rows == before || rows == after) << rows;
        });
}

TEST_F(OverstepsWriter, RideFileSaveOfManyBlocksKilledAtAnyPointLeavesThemAllAsBeforeOrAllAsAfter)
{
    // The oversteps, the comment, the repair estimate and the ride header change in one save.
    const auto change = [](VDataSet& data)
    {
        AddOversteps(Oversteps(300, 1000))(data);
        data.GetComment().text = L"Проверено после ремонта";
        data.MarkChanged(PRM_COMMENT);
        data.GetRepairEstimation().tree.SetString(L"Оценка", L"после ремонта");
        // The tree was filled here and not read from the file, so it is flagged as loaded by hand.
        data.GetRepairEstimation().loaded = true;
        data.MarkChanged(PRM_REPAIR_ESTIMATION);
    };
    struct Case
    {
        std::string name;
        VFileName file;
    };
    const std::vector<Case> cases = {
        {"saved before", WriteRideWithOversteps("saved before.c4f", Oversteps(2, 100))},
        // As files written before the saves of many blocks: its blocks belong to no save.
        {"never saved since it was made", WriteRide("never saved.c4f")},
    };
    for (const Case& ride : cases)
    {
        SCOPED_TRACE(ride.name);
        VStoredState before, after;
        std::int64_t rowsBefore = 0, rowsAfter = 0;
        // Both rides are copied into the same folder, so the case's name goes into the prefix;
        // otherwise the second "untouched.c4f" would meet the first.
        KillSaveAtPoints(
            ride.file, ride.name + " ", change, 60,
            [&](const VFileName& untouched, const VFileName& saved)
            {
                before = ReadStoredState(untouched);
                after = ReadStoredState(saved);
                rowsBefore = ExpectWholeAndStored(untouched);
                rowsAfter = ExpectWholeAndStored(saved);
                // The header serves below as one of the signs of old or new, which it can do only
                // if the save really changes it.
                ASSERT_NE(before.header, after.header);
            },
            [&](const VFileName& killed)
            {
                const VStoredState state = ReadStoredState(killed);
                // Whether each block the save changes, and the ride header, is as after the save.
                std::set<bool> asAfter{state.header != before.header};
                int changed = 0;
                for (const auto& [type, crc] : after.crcs)
                {
                    const auto was = before.crcs.find(type);
                    // A block with the same checksum before and after would count as old and new
                    // at once, so it says nothing about the save and is passed over.
                    if (was != before.crcs.end() && was->second == crc)
                        continue;
                    ++changed;
                    const auto now = state.crcs.find(type);
                    const bool isNew = now != state.crcs.end() && now->second == crc;
                    // For a block that the save adds, the old state is its absence: a ride without
                    // a comment block before the save must still have none if the save did not
                    // take effect.
                    const bool isOld = was == before.crcs.end() ? now == state.crcs.end()
                                                                : now != state.crcs.end() && now->second == was->second;
                    EXPECT_TRUE(isNew || isOld) << "block of type " << type;
                    asAfter.insert(isNew);
                }
                // The oversteps, the comment and the repair estimate must all be among the changed
                // blocks. With fewer, the agreement of old and new would be tested on too little.
                EXPECT_GE(changed, 3);
                EXPECT_EQ(asAfter.size(), 1u) << "some of the save's blocks old, some new";
                const std::int64_t rows = ExpectWholeAndStored(killed);
                // false sorts before true, so the last element is true if any part is new; with a
                // single value in the set it is simply that value. The rows stored from the file
                // must belong to the same state as its blocks.
                EXPECT_EQ(rows, *asAfter.rbegin() ? rowsAfter : rowsBefore);
            });
    }
}
