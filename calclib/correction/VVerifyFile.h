#pragma once

// One quality test of a loaded ride file: its loading, its calculation (a quick primary check or the full one), the
// correction of what the full calculation found, and its result texts. The tests of a ride are gathered by
// VVerifyFileList.

#include <string>
#include <vector>

class VProgressInterface;

// The state of a test, as the tables show it.
enum class VVerifyStatus : int
{
    Passed = 0,
    Warning = 1,    // a correction is recommended
    Error = 2,
    NotLoaded = 3,  // the data of the test did not load
    PrimaryOnly = 4, // no full calculation yet
};

// The CSV result text of the status: "Тест успешно пройден", "Предупреждение", "Ошибка", "Данные не загружены",
// "Расчёт сдвигов не проводился".
std::wstring VerifyStatusText(VVerifyStatus status);

// The comment lines and the status of a test.
struct VVerifyResult
{
    std::vector<std::wstring> comments;
    VVerifyStatus status = VVerifyStatus::PrimaryOnly;
};

class VVerifyFile
{
public:
    virtual ~VVerifyFile() = default;

    // Loads what the test needs from its ride; false, with status NotLoaded, when something does not load.
    virtual bool Load() = 0;
    // Full false: the primary check; full true: the full calculation. The sink may be null.
    virtual void Calculate(VProgressInterface* sink, bool full) = 0;
    // Removes what the last full calculation found, when it recommended a correction.
    virtual void Correct(VProgressInterface* sink) = 0;
    // Whether a parameter that the test compares was changed in the ride.
    virtual bool IsChanged() const = 0;
    // A one-line summary for tables.
    virtual std::wstring GetComment() const = 0;

    virtual const std::wstring& GetTitle() const = 0;
    virtual VVerifyResult GetResult() const = 0;
    // Whether the test waits for a calculation, and whether a correction is offered.
    virtual bool IsPending() const = 0;
    virtual bool IsCorrectable() const = 0;
    // Sets pending: something the test reads has changed.
    virtual void SetPending() = 0;
};
