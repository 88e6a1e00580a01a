#pragma once

// The header line of every page of a ride graph sheet: car, program, instruction, shift chief, passport date,
// kilometre and its date, direction, movement, ride month, ride kind and ride date, and the duplicate mark.

#include <cstdint>
#include <string>

#include "baselib/time/VDateTime.h"
#include "grlib/providers/VTextProvider.h"

class VKESPHeaderProvider : public VTextProvider
{
public:
    // Every text empty, the numbers 0, the kilometre date-time the current time.
    VKESPHeaderProvider();

    // Always one line.
    std::size_t GetLineCount() override { return 1; }
    // Builds the line again on every call, whatever the index.
    const std::wstring& GetLine(std::size_t index) override;

    std::wstring carNumber;
    std::wstring carMaker;
    std::wstring carModel;
    std::wstring instruction;
    std::wstring chief;
    VDateTime rideDateTime;
    std::int32_t movement = 0;  // 1 forwards
    std::wstring title;         // not shown in the line
    std::int32_t direction = 0; // 1 increasing coordinates
    bool duplicate = false;
    std::wstring passportDate;
    std::wstring kmText;
    std::wstring rideKind;
    VDateTime kmDateTime;

private:
    std::wstring line;
};
