#pragma once

// A test-kit ride for the SDMI tests, written into a temporary folder, with the blocks that the test kit leaves
// out (the header add-on, side tracks, the track distances) added through the data set as a program adds them.

#include <filesystem>
#include <functional>
#include <string>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"

class VDataSet;

class SdmiTestRide
{
public:
    SdmiTestRide();

    // Writes the ride, its passport with one track distance (12) over the whole ride, then applies the change.
    void Write(const std::function<void(VDataSet&)>& change = {});
    // The ride is named as a trolley ride of a Russian user is: Cyrillic letters and a space.
    std::filesystem::path File() const { return folder.Path() / "Тележка 1_12345_1.c4f"; }
    std::wstring Path() const { return platform::ToWide(File()); }
    // An existing folder for the packets, without the separator at its end.
    std::wstring Output() const { return platform::ToWide(folder.Path() / "out"); }
    // A staging folder of this test alone, with the separator at its end.
    std::wstring Staging() const { return platform::ToWide(folder.Path() / "staging") + L"/"; }

    testkit::VSyntheticRide ride;
    TempFolder folder;
};

// The track distances of the ride: each {code, from, to}.
struct SdmiDistance
{
    std::wstring code;
    double from;
    double to;
};
void SetDistances(VDataSet& data, const std::vector<SdmiDistance>& distances);
