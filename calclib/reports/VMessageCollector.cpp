#include "calclib/reports/VMessageCollector.h"

#include "calclib/reports/VRideResultPages.h"

VMessageCollector::VMessageCollector(const std::wstring& folder, const std::wstring& baseName,
                                     VNotificationWriter* notifications)
    : folder(folder), baseName(baseName), notifications(notifications)
{
}

void VMessageCollector::Put(const VKespMessageData& message)
{
    WriteRideResultPage(message, folder, baseName, notifications);
    Emit(message);
}

void VMessageCollector::Put(const VKESPKmDataPtr& kmData)
{
    if (!kmData)
        NULL_POINTER_ERROR;
    VDataIn<VKespMessageData>& messages = *this;
    messages.Put(VKespMessageData::OfKmResult(kmData));
}
