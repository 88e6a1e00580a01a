#pragma once

// The notifications that the on-board program prints for the track staff from the oversteps that restrict the
// speed, as HTML pages in the sub-folder "Уведомления" of the ride's output folder: one form with its coupon
// for each restricting overstep of the main geometry, and lists of the restricting extra oversteps (excess
// rail gaps, side wear) gathered per track distance, each as a notification page and a coupon page.
//
// The writer lives for one ride and is fed by the ride result pages with every overstep they write. A page that
// cannot be written is reported in the program log ("Не удалось записать уведомление") and takes no number: a
// list stays held and is tried again at the next write.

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

    // A restricting main overstep gets its geometry notification; a restricting extra overstep joins the list of
    // its track distance (that of the installed track situation at the overstep), after the lists that became
    // due were written.
    void AddOverstep(const VBasicOverstepPtr& overstep);
    // Writes each held list that is due: of another distance than the last overstep's, full, or every list when
    // forced; and only a list that holds a gap or a side-wear overstep. A forced write marks both pages. A list
    // that is not written stays under its own distance.
    void WriteNotificationsPage(bool force);
    void WriteGeometryNotification(const VBasicOverstepPtr& overstep);

    std::uint64_t GetGeometryCount() const { return geometryCount; }
    std::uint64_t GetGapCount() const { return gapCount; }
    // The oversteps held in all lists.
    std::size_t GetCollectedCount() const;

    // The sub-folder of the notifications.
    std::wstring GetNotificationFolder() const;

private:
    // The oversteps held for one track distance, in the order they came.
    struct VDistanceList
    {
        std::wstring distance;
        std::vector<VBasicOverstepPtr> oversteps;
    };

    // The sub-folder with any missing parents; a folder that cannot be made is not reported here (its pages fail).
    std::wstring CreateNotificationFolder() const;
    // Writes the list as the next gap notification and its coupon; false when the list holds neither gaps nor
    // wear, or a page could not be written (reported).
    bool WriteList(const VDistanceList& list, bool force);

    std::wstring outputFolder;
    std::wstring baseName;
    VDateTime checkDate;
    VAprinfo aprinfo;
    std::uint64_t geometryCount = 0;
    std::vector<VDistanceList> lists;
    std::uint64_t gapCount = 0;
    // The distance of the last restricting extra overstep.
    std::wstring currentDistance = L"ПЧ-0";
};
