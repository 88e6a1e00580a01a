#pragma once

// The last stage of the re-decoding chain: every message it receives becomes a row of the ride's result
// pages and is then queued for the stage behind it. Kilometre results arrive as such and become messages of
// their own.

#include <string>

#include "baselib/dataflow/VDataProcessor.h"
#include "calclib/detectors/VKespMessageData.h"
#include "calclib/reports/VRideResultPages.h"

class VNotificationWriter;

class VMessageCollector : public VQueuedDataProcessor<VKespMessageData, VKespMessageData>,
                          public VDataIn<VKESPKmDataPtr>
{
public:
    // The folder and the base name of the result pages and how they are written; the notification writer is not
    // owned and may be null.
    VMessageCollector(const std::wstring& folder, const std::wstring& baseName, VNotificationWriter* notifications,
                      VPageWriting writing = VPageWriting::Live);

    // Writes the message's row; a message whose row cannot be made is not queued and the error passes on.
    void Put(const VKespMessageData& message) override;
    void Put(const VKESPKmDataPtr& kmData) override;

private:
    std::wstring folder;
    std::wstring baseName;
    VNotificationWriter* notifications;
    VPageWriting writing;
};
