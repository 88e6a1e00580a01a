#pragma once

// The phasing test of a channel against a reference channel of the same group (gauge or plan): the correlation of
// the two over shifts of -250 to 250 frames finds a displacement of the checked channel along the ride, which the
// correction removes by shifting the channel in the loaded ride.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "calclib/correction/VVerifyFile.h"

class VDataSet;

class VVerifyParameter final : public VVerifyFile
{
public:
    // The window of shifts searched, frames either way; the correlation leaves out twice as many frames at each end,
    // so a ride needs four times as many frames to be judged.
    static constexpr std::int32_t MAX_SHIFT = 250;

    // Side 0: the correction moves the checked channel; side 1: the reference. Loads the reference, the checked
    // channel, ABS_COORD and CORRUPT; the first that fails gives status NotLoaded.
    VVerifyParameter(std::int32_t checkedCode, std::int32_t referenceCode, std::shared_ptr<VDataSet> dataSet,
                     std::int16_t side);

    bool Load() override;
    void Calculate(VProgressInterface* sink, bool full) override;
    void Correct(VProgressInterface* sink) override;
    bool IsChanged() const override;
    // "стар. корр.:%.2f/нов. корр.:%.2f(%s)": the zero-shift and the best correlation, and the verdict.
    std::wstring GetComment() const override;

    const std::wstring& GetTitle() const override { return title; }
    VVerifyResult GetResult() const override { return {comments, status}; }
    bool IsPending() const override { return pending; }
    bool IsCorrectable() const override { return correctable; }
    void SetPending() override { pending = true; }

    std::int32_t GetBestShift() const { return bestShift; }

private:
    // The correlation of the checked channel with the reference shifted by s frames.
    double Correlation(std::int32_t shift) const;
    void CalculateFull(VProgressInterface* sink);
    void CalculatePrimary();
    void SetNotLoaded();

    std::vector<std::wstring> comments;
    VVerifyStatus status = VVerifyStatus::PrimaryOnly;
    // [0] the checked channel against the reference, [1] the other way round: the name of each side's correction.
    std::vector<std::wstring> names;
    std::shared_ptr<VDataSet> dataSet;
    bool correctable = false;
    bool pending = true;
    std::wstring title;
    std::int32_t referenceCode;
    std::int32_t checkedCode;
    double initialCorrelation = 0;
    double bestCorrelation = 0;
    std::int32_t bestShift = 0; // frames
    double shiftLength = 0;     // m
    std::int16_t side;
};
