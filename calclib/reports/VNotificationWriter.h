#pragma once

// The notifications that the on-board program prints for the track staff from the oversteps that restrict the
// speed, as HTML pages in the sub-folder "Уведомления" of the ride's output folder: one form with its coupon
// for each restricting overstep of the main geometry, and lists of the restricting extra oversteps (excess
// rail gaps, side wear) gathered per track distance, each as a notification page and a coupon page.
//
// The writer lives for one ride and is fed by the ride result pages with every overstep they write. Files
// that cannot be written are lost without notice; the numbering goes on as if they had been written.

#include <cstdint>
#include <string>
#include <vector>

#include "baselib/time/VDateTime.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/overstep/VBasicOverstep.h"

class VNotificationWriter
{
public:
    // A list is written once it holds this many oversteps and another arrives.
    static constexpr std::size_t MAX_LIST_SIZE = 25;

    explicit VNotificationWriter(const VDateTime& checkDate);
    VNotificationWriter(const VNotificationWriter&) = delete;
    VNotificationWriter& operator=(const VNotificationWriter&) = delete;
    // Writes what is still collected.
    ~VNotificationWriter();

    // The ride section the notifications belong to: its output folder, the base name of its pages and a copy of
    // its a-priori data. What is still collected is written under the new section.
    void SetSection(const std::wstring& folder, const std::wstring& name, const VAprinfo& data)
    {
        outputFolder = folder;
        baseName = name;
        aprinfo.Assign(data);
    }
    void SetRideTime(const VDateTime& date) { checkDate = date; }

    // A restricting main overstep gets its geometry notification; a restricting extra overstep joins the list,
    // after the list of another track distance was written. The distance is that of the installed track
    // situation at the overstep.
    void AddOverstep(const VBasicOverstepPtr& overstep);
    // Writes the collected list when the distance changed, the list is full or the write is forced, and only
    // when it holds a gap or a side-wear overstep; a forced write marks both pages.
    void WriteNotificationsPage(bool force);
    void WriteGeometryNotification(const VBasicOverstepPtr& overstep);

    std::uint64_t GetGeometryCount() const { return geometryCount; }
    std::uint64_t GetGapCount() const { return gapCount; }
    std::size_t GetCollectedCount() const { return collected.size(); }

    // The sub-folder of the notifications.
    std::wstring GetNotificationFolder() const;

private:
    // The sub-folder with any missing parents; a folder that cannot be made is not reported.
    std::wstring CreateNotificationFolder() const;

    std::wstring outputFolder;
    std::wstring baseName;
    VDateTime checkDate;
    VAprinfo aprinfo;
    std::uint64_t geometryCount = 0;
    std::vector<VBasicOverstepPtr> collected;
    std::uint64_t gapCount = 0;
    std::wstring listDistance = L"ПЧ-0";
    std::wstring currentDistance = L"ПЧ-0";
};
