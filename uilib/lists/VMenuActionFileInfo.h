#pragma once

// "Информация о файле": the information dialog of the first selected ride file, with the workstation's commands on
// one file.

#include "uilib/dialogs/VFileInfoDialog.h"
#include "uilib/lists/VMenuAction.h"

class VMenuActionFileInfo : public VMenuAction
{
public:
    explicit VMenuActionFileInfo(VFileInfoCommands commands = {});

    std::wstring GetName() const override;
    bool IsApplicable(size_t selectedCount) const override;
    // Shows the dialog of files[0] modally, without a parent.
    void Execute(boost::shared_ptr<VIBDatabase> database, const std::vector<VFileName>& files) override;
    std::set<int> GetListsToUpdate() const override;

private:
    VFileInfoCommands commands;
};
