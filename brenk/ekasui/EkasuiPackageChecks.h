#pragma once

// The checks of an EKASUI package before any importer runs: the number of the run, the road (from the package
// name "bpd_NN_..." or the SITEID of the first rows of its entity files; a name that disagrees with the files, or
// files of two roads, refused; created when the user agrees), the package's kind (an update package has ISDELETE)
// against the chosen mode, the version of an update against the stored one, the directions of UP.xml, and WAY.xml.
// Every statement runs in the driver's import transaction; the audit rows go through the driver's audit writer,
// which the checks create.

#include <cstddef>
#include <memory>
#include <string>

class VEkasuiImportContext;
class VSrvReporter;
class wxWindow;
struct VIBTransaction;

struct VPackageCheck
{
    // False: the import stops (the caller commits the transaction).
    bool goOn = false;
    // The rows of WAY.xml.
    std::size_t wayRows = 0;
};

// The road of the package name: the text between "bpd_" and the next '_' when it has 1 or 2 characters; empty
// otherwise.
std::wstring RoadCodeOfPackageName(const std::wstring& packageName);

// The name of a road of the 16 railway roads by its code; empty for another code.
std::wstring RailwayRoadName(int code);

// Runs the checks; the questions and errors are shown over the parent. Database errors go on.
VPackageCheck CheckEkasuiPackage(wxWindow* parent, VEkasuiImportContext& context, VIBTransaction& transaction,
                                 std::unique_ptr<VSrvReporter>& reporter);
