// The menu commands' state by the frame's layout, panes and live selections: the one-file commands need exactly one
// file of the active list, the ride commands of the reports only the main layout's database list.

#include <gtest/gtest.h>

#include "admin/mainframe/CommandUpdateRules.h"

namespace
{
// A frame in layout 0 with the given numbers of files and rides selected in its main lists. The
// station counts keep their defaults; a case that needs them sets them afterwards.
VFrameUiState Main(std::size_t files, std::size_t trails)
{
    VFrameUiState state;
    state.layout = 0;
    state.mainFilesSelected = files;
    state.mainTrailsSelected = trails;
    return state;
}

// The counterpart for layout 2, filling the station counts: Station(1, 0) has one station file
// selected and no ride.
VFrameUiState Station(std::size_t files, std::size_t trails)
{
    VFrameUiState state;
    state.layout = 2;
    state.stationFilesSelected = files;
    state.stationTrailsSelected = trails;
    return state;
}
} // namespace

// Each row gives a command, a frame and the expected enabled state. Many rows differ from a
// neighbour in one thing, so a failure points to the count, the layout or the list that the rule
// misjudged.
TEST(CommandUpdateRules, EnabledBySelectionOfTheActiveLists)
{
    struct Case
    {
        const char* name;
        int command;
        VFrameUiState frame;
        bool enabled;
    };
    // The layout stays 0 while one file and three rides are selected in the station lists.
    // Commands 16 and 56 must not count those, or they would act on a list that is not the active
    // one.
    VFrameUiState mainWithStationSelection = Main(0, 0);
    mainWithStationSelection.stationFilesSelected = 1;
    mainWithStationSelection.stationTrailsSelected = 3;
    // One file and one ride are selected, which would do for command 16 in layout 0; with layout
    // -1 it must still be disabled.
    VFrameUiState noLayout = Main(1, 1);
    noLayout.layout = -1;
    // These frames test command 37 in layout 0, which looks at files and direction sections
    // together: one section is enough without a file, two are not, and two sections with two
    // selected files are enough again.
    VFrameUiState oneSection = Main(0, 0);
    oneSection.directionSections = 1;
    VFrameUiState twoSections = Main(0, 0);
    twoSections.directionSections = 2;
    VFrameUiState twoRides = Main(2, 0);
    twoRides.directionSections = 2;
    const std::vector<Case> cases = {
        {"file info with one file", 16, Main(1, 0), true},
        {"file info with two files", 16, Main(2, 0), false},
        {"file info with none", 16, Main(0, 5), false},
        {"file info, one station file", 16, Station(1, 0), true},
        {"file info sees only the active list", 16, mainWithStationSelection, false},
        {"file info without a layout", 16, noLayout, false},
        {"accelerations import", 128, Main(1, 0), true},
        {"object binding in the main layout", 39, Main(1, 0), false},
        {"object binding, one station file", 39, Station(1, 0), true},
        {"station curves, two station files", 62, Station(2, 0), false},
        {"delete files, three files", 25, Main(3, 0), true},
        {"delete files, none", 25, Station(0, 2), false},
        {"store or update, two files", 79, Main(2, 0), true},
        {"graphs in the station layout", 37, Station(0, 0), true},
        {"graphs, one direction section", 37, oneSection, true},
        {"graphs, two direction sections", 37, twoSections, false},
        {"graphs, a ride without a way in the tree", 37, Main(1, 0), true},
        {"graphs, rides under a direction of two ways", 37, twoRides, true},
        {"graphs, neither a ride nor a way", 37, Main(0, 3), false},
        {"ride info, one ride", 55, Station(0, 1), true},
        {"ride info, two rides", 55, Main(0, 2), false},
        {"delete rides, two rides", 56, Main(0, 2), true},
        {"delete rides sees only the active list", 56, mainWithStationSelection, false},
        {"report forms, main rides", 71, Main(0, 2), true},
        {"report forms without a ride", 71, Main(3, 0), false},
        {"report forms in the station layout", 71, Station(0, 2), false},
        {"export by kilometres, one ride", 123, Main(0, 1), true},
        {"update in base in the station layout", 65, Station(1, 1), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const VCommandUiState state = CommandUiState(c.command, c.frame);
        // An assertion and not an expectation: it leaves the test before the next line would read
        // an empty optional.
        ASSERT_TRUE(state.enabled.has_value());
        EXPECT_EQ(*state.enabled, c.enabled);
        // Empty is not the same as false: these commands must give no check mark state at all.
        EXPECT_FALSE(state.checked.has_value());
    }
}

TEST(CommandUpdateRules, CheckMarksFollowTheLayoutAndThePanes)
{
    VFrameUiState frame = Station(0, 0);
    frame.logShown = true;
    frame.trailListShown = true;
    // The optional is compared with a plain bool, and an empty one equals neither value, so each
    // of these lines also requires that a state is given.
    EXPECT_EQ(CommandUiState(2, frame).checked, false);
    EXPECT_EQ(CommandUiState(4, frame).checked, true);
    EXPECT_EQ(CommandUiState(11, frame).checked, true);
    EXPECT_EQ(CommandUiState(12, frame).checked, true);
    EXPECT_EQ(CommandUiState(13, frame).checked, false);
    EXPECT_EQ(CommandUiState(115, frame).checked, false);
    // The same frame turned round: commands 2, 4, 11, 13 and 115 must now each give the opposite
    // of their state above, so a rule that returns a constant fails in one of the halves.
    frame.layout = 0;
    frame.logShown = false;
    frame.stationsWithoutParks = true;
    frame.wideLayout = true;
    EXPECT_EQ(CommandUiState(2, frame).checked, true);
    EXPECT_EQ(CommandUiState(4, frame).checked, false);
    EXPECT_EQ(CommandUiState(11, frame).checked, false);
    EXPECT_EQ(CommandUiState(13, frame).checked, true);
    EXPECT_EQ(CommandUiState(115, frame).checked, true);
    // trailListShown is still true from the start, yet command 12 loses its mark when there is no
    // layout.
    frame.layout = -1;
    EXPECT_EQ(CommandUiState(12, frame).checked, false);
    // The file information of the C4F viewer and any command without a rule keep their state.
    for (const int command : {108, 18, 19, 6})
    {
        EXPECT_FALSE(CommandUiState(command, frame).enabled.has_value()) << command;
        EXPECT_FALSE(CommandUiState(command, frame).checked.has_value()) << command;
    }
}
