// A conversion in the transaction that the editor lends, on the real server: the editor's pending changes are
// settled first, and a conversion that fails leaves nothing of itself.

#include "brenk/gors/GorsLentTransaction.h"
#include "brenk/gors/GorsAdminSections.h"
#include "brenk/gors/package/tests/GorsTestDatabase.h"

#include "baselib/strlib/VException.h"
#include "dblib/dblib/VIBDatabase.h"

namespace
{
class GorsLentTransaction : public GorsDbTest
{
protected:
    void SetUp() override
    {
        GorsDbTest::SetUp();
        Exec("insert into adm_distantion (id, code, name, adm_road_id) select 901, 'ПЧ-5', 'Д', id from adm_road "
             "where code = '1'");
        WriteGorsExport(folder / "kv_podr.xml", {{{"H_ID_TYPE", "1"}, {"NPCH", "ПЧ-5"}, {"MEX", "ПЧУ-1"}}});
        // The editor's pending change.
        context.database->StartTransaction(lent);
        context.database->ExecuteImmediate(lent, "update adm_distantion set fio = 'Правка' where id = 901");
    }
    void TearDown() override
    {
        if (lent.handle != 0)
            context.database->Rollback(lent);
        Exec("delete from adm_distantion");
        GorsDbTest::TearDown();
    }
    // The load of the units, failing afterwards when asked to.
    std::function<void()> Conversion(bool fail)
    {
        return [this, fail]
        {
            LoadGorsAdminSections(context.database, lent, context.folder, L"1 - Первая", nullptr);
            if (fail)
                throw VSIMPLE_EXCEPTION(L"Сбой", L"после загрузки");
        };
    }
    VIBTransaction lent;
};

TEST_F(GorsLentTransaction, PendingChangesKeptByTheUserRunNothing)
{
    int asked = 0;
    EXPECT_FALSE(RunInLentTransaction(
        *context.database, lent, [&] { return ++asked, false; }, Conversion(false)));
    EXPECT_EQ(asked, 1);
    context.database->Commit(lent);
    EXPECT_EQ(Rows("select fio from adm_distantion"), std::vector<std::string>{"Правка"});
    EXPECT_TRUE(Rows("select code from adm_pchu").empty());
}

TEST_F(GorsLentTransaction, AFailedConversionLeavesNothingOfItself)
{
    const auto save = [&]
    {
        context.database->Commit(lent);
        return true;
    };
    try
    {
        RunInLentTransaction(*context.database, lent, save, Conversion(true));
        ADD_FAILURE() << "no error";
    }
    catch (const VException& error)
    {
        EXPECT_EQ(error.what(), std::wstring(L"Сбой"));
    }
    EXPECT_EQ(lent.handle, 0u);
    EXPECT_EQ(Rows("select fio from adm_distantion"), std::vector<std::string>{"Правка"});
    EXPECT_TRUE(Rows("select code from adm_pchu").empty());
    // A conversion that ends well stays in the transaction, uncommitted, for the editor to save or discard.
    EXPECT_TRUE(RunInLentTransaction(*context.database, lent, save, Conversion(false)));
    EXPECT_TRUE(Rows("select code from adm_pchu").empty());
    context.database->Commit(lent);
    EXPECT_EQ(Rows("select code from adm_pchu"), std::vector<std::string>{"ПЧУ-1"});
}
} // namespace
