#pragma once

// The GORS conversion tests' situation: the suite's database of GorsDbTest with one main way whose direction code
// holds Russian letters, an apostrophe, ";" and "--", its GORS way id likewise, and the export folder in Cyrillic.
// A conversion runs a loader in a transaction of its own that the test commits, as the editor saves its changes.

#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/Strings.h"
#include "brenk/gors/export/VGorsExportLoader.h"
#include "brenk/gors/package/tests/GorsTestDatabase.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBTransactionGuard.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class GorsExportTest : public GorsDbTest
{
protected:
    using VLoad = void (*)(VGorsExportLoader&, const std::wstring&, const std::wstring&);

    static inline const std::string Direction = "Ход'; --1";
    static inline const std::string GorsWayId = "ПУТЬ'7;--";
    static inline const std::wstring WayKey = Utf8ToWString(Direction) + L" - 1";

    void SetUp() override
    {
        GorsDbTest::SetUp();
        // Ids above those that the database gives, so that the ways and directions it makes do not meet them.
        AddWay(90, Direction, 0, 90, "1");
    }

    // The loader over the way in a committed transaction of its own; the lines it logged.
    std::vector<std::wstring> Convert(VLoad load, const std::map<std::wstring, std::wstring>& names = {},
                                      const std::wstring& wayKey = WayKey)
    {
        const std::size_t logged = VProgramLog::Instance().GetVisibleCount();
        auto transaction = std::make_shared<VIBTransaction>();
        VIBTransactionGuard scope(*context.database, context.database->StartTransaction(*transaction));
        VGorsExportLoader loader(context.folder, context.database, transaction, names);
        load(loader, Utf8ToWString(GorsWayId), wayKey);
        scope.Commit();
        std::vector<std::wstring> lines;
        for (std::size_t i = logged; i < VProgramLog::Instance().GetVisibleCount(); ++i)
            lines.push_back(VProgramLog::Instance().GetVisibleRecord(i).GetText());
        return lines;
    }

    // A row of the way: its PUTGL_ID and the attributes.
    static VGorsRow WayRow(VGorsRow attributes)
    {
        attributes.insert(attributes.begin(), {"PUTGL_ID", GorsWayId});
        return attributes;
    }
};
