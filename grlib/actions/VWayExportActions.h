#pragma once

// The exports of the measured way of one ride for the railway information system ISUZhT: profile.csv, curves.csv,
// objects.csv and coordinates.csv (and comment.txt for a main way) in a folder the user picks, packed into one ZIP
// archive there when ZIP_EXPORTED_STATION_WAY is "Да". Each file is written beside its target and renamed into
// place; the loose files are removed only once the archive is complete.

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <memory>
#include <string>

#include "dblib/dblib/VIBTransaction.h"
#include "grlib/drawing/VAction.h"

class VAUIProgressDialog;
class VAUISelectDirDialog;
class VDataSet;
class VIBDatabase;

// The shared flow of both exports; the layout decides the object provider and the archive name.
class VWayExportAction : public VAction
{
public:
    // Without a folder callback, or when the user cancels the folder, nothing is written. The files of a failed
    // archive stay in the folder, and the error says why.
    void Execute() override;
    // The parameter of the graph description's argument, kept for the drawing; the export does not use it.
    std::int32_t GetParameterCode() const { return code; }

protected:
    // The data set is required (the null-pointer error); the progress callback may be absent. The station layout
    // takes the station objects and names the archive by station, park and way.
    VWayExportAction(boost::shared_ptr<VIBDatabase> database, std::shared_ptr<VIBTransaction> transaction,
                     std::shared_ptr<VDataSet> dataSet, std::shared_ptr<VAUISelectDirDialog> selectDir,
                     std::shared_ptr<VAUIProgressDialog> progress, const std::wstring& name, std::int32_t code,
                     bool stationLayout, bool comment);

private:
    void WriteObjects(const std::wstring& file) const;
    std::wstring ArchiveName() const;

    boost::shared_ptr<VIBDatabase> database;
    std::shared_ptr<VIBTransaction> transaction;
    std::shared_ptr<VDataSet> dataSet;
    std::shared_ptr<VAUISelectDirDialog> selectDir;
    std::shared_ptr<VAUIProgressDialog> progress;
    std::int32_t code;
    bool stationLayout;
    bool comment;
};

// A main-way ride: also comment.txt; the archive "<direction code>-<way>.zip". With the station layout the objects
// and the archive name are those of a station way.
class VExportMainWayAction : public VWayExportAction
{
public:
    VExportMainWayAction(boost::shared_ptr<VIBDatabase> database, std::shared_ptr<VIBTransaction> transaction,
                         std::shared_ptr<VDataSet> dataSet, std::shared_ptr<VAUISelectDirDialog> selectDir,
                         std::shared_ptr<VAUIProgressDialog> progress, const std::wstring& name, std::int32_t code,
                         bool stationLayout);
};

// A station-way ride: the archive "<station code>-<park>-<way>.zip".
class VExportStationWayAction : public VWayExportAction
{
public:
    VExportStationWayAction(boost::shared_ptr<VIBDatabase> database, std::shared_ptr<VIBTransaction> transaction,
                            std::shared_ptr<VDataSet> dataSet, std::shared_ptr<VAUISelectDirDialog> selectDir,
                            std::shared_ptr<VAUIProgressDialog> progress, const std::wstring& name, std::int32_t code);
};
