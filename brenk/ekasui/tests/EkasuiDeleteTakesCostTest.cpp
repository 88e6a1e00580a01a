// The round trips that an update's deletes of stored rows cost the takes of their ways, step after step: a way that
// the step holds already for its rows asks nothing more of the server for its deletes.

#include "brenk/ekasui/EkasuiEntityImporters.h"
#include "brenk/ekasui/tests/EkasuiTestDatabase.h"

#include "dblib/dblib/VIBDatabase.h"

#include <cstdint>
#include <string>
#include <vector>

namespace
{
using Lines = std::vector<std::string>;

constexpr int Ways = 6;

const VGorsRow Changed{{"ISDELETE", "0"}, {"HRONODATE", "2024-02-01T00:00:00"}};
const VGorsRow Deleted{{"ISDELETE", "1"}, {"HRONODATE", "2024-02-01T00:00:00"}};

class EkasuiDeleteTakesCost : public EkasuiDbTest
{
protected:
    void SetUp() override
    {
        EkasuiDbTest::SetUp();
        for (int way = 1; way <= Ways; ++way)
            AddWay(1, "11000", 0, way, std::to_string(way));
    }

    // An update over two stored rows a way: on each way in turn, three new rows (a step commit after every third
    // insert attempt), where deleting the delete of the way's first stored row before the third, so that every
    // delete comes in a step that took its way already for the rows before it. The round trips of the update, its rows
    // checked.
    long long RequestsOfAnUpdate(bool deleting)
    {
        Exec("delete from apr_boltslot");
        Exec("delete from apr_boltslot_period");
        Exec("delete from srv_ekasui");
        context.commitInterval = 1;
        std::vector<VGorsRow> stored;
        for (int way = 1; way <= Ways; ++way)
            for (int row = 0; row < 2; ++row)
                stored.push_back(BoltSlotRow(std::to_string(way * 100 + row), std::to_string(way), 20 + row));
        Write("NAKL", stored);
        Run(BoltslotImporter);
        std::vector<VGorsRow> update;
        for (int way = 1; way <= Ways; ++way)
        {
            for (int row = 0; row < 3; ++row)
            {
                if (deleting && row == 2)
                    update.push_back(BoltSlotRow(std::to_string(way * 100), std::to_string(way), 20, Deleted));
                update.push_back(BoltSlotRow(std::to_string(way * 100 + 10 + row), std::to_string(way), row, Changed));
            }
        }
        Write("NAKL", update, "2024-02-01T00:00:00");
        const std::uint64_t before = context.database->Requests();
        Run(BoltslotImporter);
        const auto sent = static_cast<long long>(context.database->Requests() - before);
        EXPECT_EQ(Rows("select count(*) from apr_boltslot"), Lines{std::to_string(Ways * (deleting ? 4 : 5))});
        return sent;
    }
};
} // namespace

// The deletes of an update whose ways the step took for their rows before them: what they add to the same update
// without them is the deletes themselves, a few requests each, not a look and a take of each way again (45 requests
// for the six deletes when each looked at and took its way again, 16 without).
TEST_F(EkasuiDeleteTakesCost, ADeleteOfAWayThatTheStepHoldsAsksNoTakeOfTheWay)
{
    const long long changing = RequestsOfAnUpdate(false);
    const long long deleting = RequestsOfAnUpdate(true);
    constexpr long long ADelete = 3;
    EXPECT_LE(deleting - changing, Ways * ADelete) << changing << " " << deleting;
}
