#pragma once

// The context actions of the ride lists: each runs on the files of the selected rows with the database and names
// the kinds of list that its owner brings up to date afterwards.

#include "baselib/folders/VFileName.h"

#include <boost/shared_ptr.hpp>

#include <set>
#include <string>
#include <vector>

class VIBDatabase;

// The kinds of list an action asks its owner to bring up to date.
enum VUpdatedList : int
{
    // The ride files of the data folder.
    FolderFileList = 0,
    // The rides registered in the database.
    DatabaseRideList = 1,
};

class VMenuAction
{
public:
    virtual ~VMenuAction() = default;

    // The menu text as a path: its parts are separated by "\" or "/", and every part but the last names a submenu.
    virtual std::wstring GetName() const = 0;
    // Whether the action suits that many selected rows.
    virtual bool IsApplicable(size_t selectedCount) const = 0;
    // Files in the order of their rows.
    virtual void Execute(boost::shared_ptr<VIBDatabase> database, const std::vector<VFileName>& files) = 0;
    virtual std::set<int> GetListsToUpdate() const = 0;

    // The error text of the last run; empty when it went well.
    const std::wstring& GetError() const { return m_error; }

protected:
    std::wstring m_error;
};

// Asks the database ride list to show the rides of the files as the database holds them now.
class VMenuActionUpdateTrails : public VMenuAction
{
public:
    std::wstring GetName() const override;
    bool IsApplicable(size_t selectedCount) const override;
    void Execute(boost::shared_ptr<VIBDatabase> database, const std::vector<VFileName>& files) override;
    std::set<int> GetListsToUpdate() const override;
};

// Deletes the rides of the files from the database; a database failure is kept as the error text.
class VMenuActionDeleteTrails : public VMenuAction
{
public:
    std::wstring GetName() const override;
    bool IsApplicable(size_t selectedCount) const override;
    void Execute(boost::shared_ptr<VIBDatabase> database, const std::vector<VFileName>& files) override;
    std::set<int> GetListsToUpdate() const override;
};
