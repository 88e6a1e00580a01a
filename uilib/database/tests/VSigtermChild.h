#pragma once

// A program's work in a process of its own that SIGTERM reaches once it has begun: the child is this test program
// again, started on the test's database (of the server or of the embedded engine, or none for a work on files) with
// the values of its work in its environment and the filter of the child's test; the parent signals it once the work
// has begun and waits for its end.

#include <boost/shared_ptr.hpp>

#include <sys/types.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

class VIBDatabase;

// The rows that the other connections (a child's) have inserted so far: one number.
inline constexpr char InsertedElsewhereQuery[] =
    "select coalesce(sum(r.mon$record_inserts), 0) from mon$attachments a join mon$record_stats r on "
    "r.mon$stat_id = a.mon$stat_id where a.mon$attachment_id <> current_connection";

// How the child is to end at the signal: as a program of the suite (its end taken on SIGTERM, exit code 0), or as a
// test program, which the signal ends as the system ends a program.
enum class VChildEnd
{
    ProgramsOwn,
    BySignal,
};

class VSigtermChild
{
public:
    // A name and value of the child's environment.
    using VValue = std::pair<std::string, std::string>;

    // The child started on the database (empty: none) running the tests of the filter ("Suite.*"), with the values
    // set.
    VSigtermChild(const std::string& filter, const std::string& databasePath, bool embedded,
                  const std::vector<VValue>& values);
    // A child still running is killed.
    ~VSigtermChild();
    VSigtermChild(const VSigtermChild&) = delete;
    VSigtermChild& operator=(const VSigtermChild&) = delete;

    bool Started() const { return child > 0; }
    // SIGTERM once the work has begun (begun holds), then the wait for the end: the child ended within the limit as
    // the end says (by itself with exit code 0, or by the signal) and it ended within seconds of the signal; the
    // failures go to the test.
    void SignalOnceBegun(const std::function<bool()>& begun, VChildEnd end = VChildEnd::ProgramsOwn);

    // In the child: its database connected as the parent named it, with the toolkit started and the program's end
    // taken on SIGTERM; null when the test program was not started as a child (the child's test is then skipped).
    static boost::shared_ptr<VIBDatabase> ConnectInChild();
    // In the child: its database connected as the parent named it, the signals left as the test program has them;
    // null when the test program was not started as a child.
    static boost::shared_ptr<VIBDatabase> ConnectInChildAsATest();
    // In the child of a work without a database: the toolkit started and the program's end taken on SIGTERM; false
    // when the test program was not started as a child.
    static bool StartInChild();

private:
    bool Ended();

    pid_t child = -1;
    int status = 0;
    bool ended = false;
};
