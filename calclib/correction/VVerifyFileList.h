#pragma once

// The quality tests of one loaded ride file: the phasing of the gauge channels against the configured gauge source
// and of the plan channels against the configured plan reference, six tests in all. The set runs them, writes them
// as a CSV table and saves the corrected ride.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "calclib/correction/VVerifyFile.h"

class VDataSet;
class VProgressInterface;

class VVerifyFileList
{
public:
    // Builds the tests of the ride; the sink may be null. A ride that is not open or has no speed values raises
    // std::runtime_error with a text to show: "Не загружен файл." or "В файле отсутствует параметр: " and the speed's
    // display name.
    void Load(std::shared_ptr<VDataSet> dataSet, VProgressInterface* sink);
    // Calculates every pending test in order until the sink, when there is one, reports cancellation.
    void CalculatePending(VProgressInterface* sink, bool full);
    // Every test that reads a parameter changed in the ride waits for a calculation again.
    void MarkChanged();
    // The quality table "Оценка качества" (columns "Название теста", "Результат", "Комментарий") as a column text
    // file; false, with the reason in refusal when given, when it could not be written.
    bool SaveCSV(const std::wstring& fileName, std::wstring* refusal = nullptr) const;
    // Writes the changed parameters back into the ride file and closes it; false, with the ride's error text and
    // the file left open, when the file was not written.
    bool Save();

    std::uint64_t GetCount() const { return tests.size(); }
    // std::out_of_range beyond the count.
    VVerifyFile& GetItem(std::uint64_t i) const { return *tests.at(i); }

    // "к.в." when the first speed value is above zero, else "к.н."; "вперёд" or "назад" by the ride's direction of
    // movement; the ride date "YYYY-MM-DD".
    const std::wstring& GetOrientationText() const { return orientationText; }
    const std::wstring& GetDirectionText() const { return directionText; }
    const std::wstring& GetDateText() const { return dateText; }

private:
    // The tests of the group's codes but the reference, in ascending code order.
    void AddGroup(const std::vector<std::int32_t>& codes, std::int32_t reference, VProgressInterface* sink);

    std::vector<std::shared_ptr<VVerifyFile>> tests;
    std::wstring orientationText;
    std::wstring dateText;
    std::wstring directionText;
    std::shared_ptr<VDataSet> dataSet;
};
