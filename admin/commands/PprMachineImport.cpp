#include "admin/commands/PprMachineImport.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "admin/commands/PprFrameValues.h"
#include "baselib/folders/VFileName.h"
#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/progress/ProgramEndOfRun.h"
#include "baselib/progress/VProgressInterface.h"
#include "baselib/strlib/RussianCounts.h"
#include "baselib/types/Directions.h"
#include "c4flib/VCorruptMask.h"
#include "c4flib/VDataSetBlocks.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/signal/VZazor.h"

namespace
{
enum class VPprKind
{
    Float,    // a float parameter per target: value and corrupt bit
    LsfName,  // a 32-bit unsigned parameter, stored when some value is not 0
    LsfIndex, // a 32-bit unsigned parameter, stored when some element differs from the first
    Gap,      // a PPR gap list: one record per frame with a positive value
};

struct VPprSeries
{
    // The request code in the car's normal orientation and the one asked for instead when it is reversed.
    std::uint16_t normal;
    std::uint16_t reversed;
    VPprKind kind;
    std::vector<std::int32_t> targets;
    // What a parameter the ride lacks is created with before the import.
    float fill = 0;
};

// The series of the machine that the ride keeps; the machine's six further pairs (1038 to 1049) have no parameter
// of the ride and are not asked for.
const std::vector<VPprSeries>& StoredSeries()
{
    static const std::vector<VPprSeries> series = {
        {1024, 1027, VPprKind::Float, {PRM_NER_SHORT_RIGHT, PRM_NER_MID_RIGHT, PRM_NER_LONG_RIGHT}},
        {1027, 1024, VPprKind::Float, {PRM_NER_SHORT_LEFT, PRM_NER_MID_LEFT, PRM_NER_LONG_LEFT}},
        {1025, 1028, VPprKind::Float, {PRM_STEP_VERTICAL_RIGHT}},
        {1028, 1025, VPprKind::Float, {PRM_STEP_VERTICAL_LEFT}},
        {1026, 1029, VPprKind::Float, {PRM_STEP_HORIZONTAL_RIGHT}},
        {1029, 1026, VPprKind::Float, {PRM_STEP_HORIZONTAL_LEFT}},
        {1030, 1032, VPprKind::LsfName, {PRM_LSF_NAME_RIGHT}},
        {1032, 1030, VPprKind::LsfName, {PRM_LSF_NAME_LEFT}},
        {1031, 1033, VPprKind::LsfIndex, {PRM_LSF_INDEX_RIGHT}},
        {1033, 1031, VPprKind::LsfIndex, {PRM_LSF_INDEX_LEFT}},
        {1034, 1036, VPprKind::Float, {PRM_BALLAST_ARM_RIGHT}, 600},
        {1036, 1034, VPprKind::Float, {PRM_BALLAST_ARM_LEFT}, 600},
        {1035, 1037, VPprKind::Float, {PRM_SLEEPER_BOX_DEPTH_RIGHT}, 250},
        {1037, 1035, VPprKind::Float, {PRM_SLEEPER_BOX_DEPTH_LEFT}, 250},
        {1050, 1051, VPprKind::Gap, {PRM_PPR_ZAZOR_RIGHT}},
        {1051, 1050, VPprKind::Gap, {PRM_PPR_ZAZOR_LEFT}},
        {1053, 1054, VPprKind::Float, {PRM_PPR_TEMP_RIGHT}},
        {1054, 1053, VPprKind::Float, {PRM_PPR_TEMP_LEFT}},
        {1052, 1052, VPprKind::Float, {PRM_EQUIVALENT_CONICITY}},
    };
    return series;
}

// The gap lists are phased within this many frames either way.
constexpr std::int64_t PHASE_WINDOW = 50;

struct VFetched
{
    const VPprSeries* series = nullptr;
    VPprFrameValues<float> floats;
    VPprFrameValues<int> ints;
    bool varies = false;
    // Per target of a float series, the ride's failure flags of its code where the parameter holds a mask of its
    // own (one the ride lacked and that was created here): the flags are what the file keeps of the corrupt bits.
    std::vector<VCorruptMaskPtr> flags;

    bool IsInt() const { return series->kind == VPprKind::LsfName || series->kind == VPprKind::LsfIndex; }
    std::size_t Size() const { return IsInt() ? ints.size() : floats.size(); }
};

template <class T> bool DiffersFromFirst(const VPprFrameValues<T>& values)
{
    for (const auto& element : values)
        if (element != values.front())
            return true;
    return false;
}

bool Varies(const VFetched& fetched)
{
    if (fetched.series->kind == VPprKind::LsfName)
    {
        for (const auto& [value, missing] : fetched.ints)
            if (value != 0)
                return true;
        return false;
    }
    return fetched.IsInt() ? DiffersFromFirst(fetched.ints) : DiffersFromFirst(fetched.floats);
}

// The car runs against the ride's direction of movement when the speed at the middle frame has the other sign.
bool IsReversed(VDataSet& ride, std::uint64_t frameCount)
{
    const auto direction = static_cast<std::int8_t>(ride.GetMoveDirection());
    const VParameter& speed = ride.GetParameter(PRM_SPEED);
    if (speed.GetCount() <= frameCount / 2)
        return false;
    const std::int32_t sign = speed.GetItem(frameCount / 2) >= 0 ? 1 : -1;
    return IsOppositeDirection(direction, sign);
}

// A parameter that holds no series of the ride's length starts as the fill value over every frame, valid.
void CreateMissingTargets(VDataSet& ride, std::uint64_t frameCount)
{
    for (const VPprSeries& series : StoredSeries())
    {
        for (std::int32_t code : series.targets)
        {
            if (series.kind == VPprKind::Float)
            {
                ride.EnsureFloatParameter(code);
                if (VParameter& parameter = ride.GetParameter(code); parameter.GetCount() != frameCount)
                    parameter.Create(frameCount, 0, series.fill);
            }
            else if (series.kind != VPprKind::Gap)
            {
                if (VUlongParameter& parameter = ride.GetUlongParameter(code); parameter.GetCount() != frameCount)
                    parameter.Create(frameCount, 0, 0);
            }
        }
    }
}

void StoreFrame(VDataSet& ride, const VFetched& fetched, std::uint64_t i)
{
    const VPprSeries& series = *fetched.series;
    switch (series.kind)
    {
    case VPprKind::Float:
        for (std::size_t t = 0; t < series.targets.size(); ++t)
        {
            VParameter& parameter = ride.GetParameter(series.targets[t]);
            parameter.GetItem(i) = fetched.floats[i].first;
            parameter.SetCorrupt(i, fetched.floats[i].second);
            if (const VCorruptMaskPtr& flags = fetched.flags[t])
                flags->set(static_cast<std::size_t>(i), fetched.floats[i].second);
        }
        break;
    case VPprKind::LsfName:
    case VPprKind::LsfIndex:
        ride.GetUlongParameter(series.targets.front()).GetItem(i) = static_cast<std::uint32_t>(fetched.ints[i].first);
        break;
    case VPprKind::Gap:
        if (const auto& [value, missing] = fetched.floats[i]; value > 0)
            ride.GetZazorList(series.targets.front())
                .Add(VZazor(static_cast<std::int64_t>(i), std::round(value), missing ? 1 : 0));
        break;
    }
}

// Moves each varying gap list onto the joint-bar marks of its rail, then every other stored series by the mean
// of those shifts.
void PhaseAgainstJointBars(VDataSet& ride, const std::vector<VFetched>& fetched, std::uint64_t frameCount)
{
    std::vector<std::int64_t> shifts;
    for (std::int32_t code : {PRM_PPR_ZAZOR_RIGHT, PRM_PPR_ZAZOR_LEFT})
    {
        for (const VFetched& f : fetched)
        {
            if (!f.varies || f.series->kind != VPprKind::Gap || f.series->targets.front() != code)
                continue;
            const std::int64_t shift = ride.FindPprGapPhase(code, PHASE_WINDOW);
            shifts.push_back(shift);
            if (shift == 0)
                continue;
            ride.GetZazorList(code).Shift(shift, static_cast<std::int64_t>(frameCount));
            ride.AddHistory(L"Фазировка зазоров ППР и накладок (" + GetParameterDisplayName(code) + L"). Сдвиг на " +
                            SignedCountedText(shift, {L"кадр", L"кадра", L"кадров"}) + L".");
        }
    }
    if (shifts.empty())
        return;
    std::int64_t sum = 0;
    for (std::int64_t shift : shifts)
        sum += shift;
    const std::int64_t mean = sum / static_cast<std::int64_t>(shifts.size());
    for (const VFetched& f : fetched)
    {
        if (!f.varies || f.series->kind == VPprKind::Gap)
            continue;
        for (std::int32_t code : f.series->targets)
        {
            if (f.IsInt())
                ride.GetUlongParameter(code).ShiftValues(mean);
            else
                ride.GetParameter(code).ShiftValues(mean);
        }
    }
    ride.AddHistory(L"Привязка параметров ППР к номеру кадра. Сдвиг на " +
                    SignedCountedText(mean, {L"кадр", L"кадра", L"кадров"}) + L".");
}

// The warning of an import the program's end stopped.
void LogProgramEnd()
{
    VLogStream(LogLevelWarn) << ProgramEndOfWorkText(L"Загрузка данных с машины ППР прервана",
                                                     L"файл проезда не изменен");
}

// Every series over the whole ride; false, logged, at the first one that comes back short, or once the program's end
// is seen before a series is asked for.
bool FetchAll(const std::shared_ptr<VPprDataClient>& client, bool reversed, std::uint64_t frameCount,
              std::vector<VFetched>& fetched, VProgressInterface& progress)
{
    progress.SetMessage(0, L"Загрузка данных");
    progress.SetRange(0, static_cast<unsigned>(StoredSeries().size()));
    for (const VPprSeries& series : StoredSeries())
    {
        if (ProgramEnds(progress))
        {
            LogProgramEnd();
            return false;
        }
        VFetched f;
        f.series = &series;
        const std::uint16_t code = reversed ? series.reversed : series.normal;
        if (f.IsInt())
            f.ints = FetchFrameValues<int>(client, code, 0, frameCount - 1, progress);
        else
            f.floats = FetchFrameValues<float>(client, code, 0, frameCount - 1, progress);
        if (progress.IsCancelled())
        {
            LogProgramEnd();
            return false;
        }
        if (f.Size() != frameCount)
        {
            VLogStream(LogLevelError) << L"Загрузка данных с машины ППР не выполнена: по запросу " << code
                                      << L" получено " << f.Size() << L" значений из " << frameCount
                                      << L"; файл проезда не изменен";
            return false;
        }
        f.varies = Varies(f);
        fetched.push_back(std::move(f));
        progress.Step(0);
    }
    return true;
}

void ResolveFlags(VDataSet& ride, VFetched& fetched, std::uint64_t frameCount)
{
    if (fetched.series->kind != VPprKind::Float)
        return;
    for (std::int32_t code : fetched.series->targets)
    {
        VCorruptMaskPtr flags = ride.GetCorruptBlocks().GetParameterById(code);
        if (flags == ride.GetParameter(code).GetMask() || flags->size() != frameCount)
            flags.reset();
        fetched.flags.push_back(std::move(flags));
    }
}

// The fetched series put into the ride's frames; false, logged, once the program's end is seen (ProgramEndsAtStep).
bool StoreAll(VDataSet& ride, std::vector<VFetched>& fetched, std::uint64_t frameCount,
              VProgressInterface& progress)
{
    for (VFetched& f : fetched)
        if (f.varies)
            ResolveFlags(ride, f, frameCount);
    progress.SetMessage(0, L"Запись данных");
    progress.SetRange(0, static_cast<unsigned>(frameCount));
    progress.SetPosition(0, 0);
    for (const VFetched& f : fetched)
        if (f.varies && f.series->kind == VPprKind::Gap)
            ride.GetZazorList(f.series->targets.front()).ClearRecords();
    for (std::uint64_t i = 0; i < frameCount; ++i)
    {
        if (ProgramEndsAtStep(&progress, i))
        {
            LogProgramEnd();
            return false;
        }
        for (const VFetched& f : fetched)
            if (f.varies)
                StoreFrame(ride, f, i);
        progress.SetPosition(0, static_cast<unsigned>(i));
    }
    progress.SetPosition(0, static_cast<unsigned>(frameCount));
    // Filled lists count as loaded, so that they are written even where the ride had none.
    for (const VFetched& f : fetched)
        if (f.varies && f.series->kind == VPprKind::Gap)
            ride.GetZazorList(f.series->targets.front()).loaded = true;
    return true;
}
} // namespace

bool ImportPprData(const VFileName& file, VProgressInterface& progress, std::chrono::milliseconds limit)
{
    progress.SetTitle(L"Загрузка данных с машины ППР");
    const std::wstring path = file.GetFullName();
    auto ride = std::make_shared<VDataSet>();
    ride->Open(path, VFileOpenMode::Read);
    // The import fills its series beside what the ride holds: a ride that lost one of them is left as it is.
    bool whole = ride->LoadUnlessLost({PRM_OP_MARKS, PRM_CORRUPT, PRM_ABS_COORD, PRM_APRINFO, PRM_DPP,
                                       PRM_PPR_FILE_CODE, PRM_PPR_KADR_CODE, PRM_PPR_DPP, PRM_SPEED, PRM_HISTORY});
    for (const VPprSeries& series : StoredSeries())
        for (std::int32_t code : series.targets)
            whole = whole && ride->LoadUnlessLost({code});
    if (!whole)
    {
        VLogStream(LogLevelError) << path << L": " << ride->GetLastError();
        return false;
    }

    const std::uint64_t frameCount = ride->GetFrameCount();
    if (frameCount == 0)
    {
        VLogStream(LogLevelError) << L"В проезде нет кадров: " << path;
        return false;
    }
    const bool reversed = IsReversed(*ride, frameCount);
    CreateMissingTargets(*ride, frameCount);

    std::vector<VFetched> fetched;
    {
        const auto client = std::make_shared<VPprDataClient>(ride, limit);
        if (!FetchAll(client, reversed, frameCount, fetched, progress))
            return false;
    }
    if (!StoreAll(*ride, fetched, frameCount, progress))
        return false;
    ride->AddHistory(L"Загрузка данных с машины ППР");
    if (VCalcOptions::Instance().GetVar(L"SHIFT_ZAZOR_PPR").ValueIs(L"Да"))
        PhaseAgainstJointBars(*ride, fetched, frameCount);

    if (ride->IsLoaded(PRM_CORRUPT))
        ride->MarkChanged(PRM_CORRUPT);
    for (const VFetched& f : fetched)
        if (f.varies)
            for (std::int32_t code : f.series->targets)
                ride->MarkChanged(code);
    if (!ride->Save(path))
    {
        VLogStream(LogLevelError) << L"Не удалось сохранить данные машины ППР в файл " << path << L": "
                                  << ride->GetLastError();
        return false;
    }
    return true;
}
