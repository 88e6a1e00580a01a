/*
 * Supplies the database tree tests with a fixed set of rows and with helpers that read a tree
 * control, count the rows of an SQL text and keep progress calls. The row ids are written by hand
 * and refer to one another, so parents are inserted before the rows that name them. A flag held
 * for the life of the process lets repeated calls return at once, and tests can therefore ask for
 * the rows in their set-up. Problems met by the lookup and counting helpers become googletest
 * failures in the calling test instead of ending it.
 */
#include "uilib/trees/tests/TreeTestData.h"

#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "uilib/database/tests/VSuiteDatabase.h"

#include <boost/format.hpp>

#include <gtest/gtest.h>

// Compares the whole text as UTF-8 and looks at direct children alone, not at deeper levels. With
// equal texts the first child in tree order wins.
wxTreeItemId FindChild(const wxTreeCtrl& tree, const wxTreeItemId& item, const std::string& text)
{
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree.GetFirstChild(item, cookie); child.IsOk(); child = tree.GetNextChild(item, cookie))
        if (tree.GetItemText(child).utf8_string() == text)
            return child;
    // ADD_FAILURE does not stop the test, so the caller goes on with the invalid item returned
    // here.
    ADD_FAILURE() << "no item " << text;
    return {};
}

std::size_t CountRows(VIBDatabase& database, const std::wstring& sql)
{
    VIBTransaction transaction;
    // Starting the transaction stands outside the try block: an exception from it reaches the
    // caller, while one from the query is turned into a test failure.
    database.StartTransaction(transaction);
    VIBDataHandlerParameter rows;
    try
    {
        database.ExecuteQueryW(transaction, sql, rows);
    }
    catch (const VException& error)
    {
        // The transaction is closed on this path too, because tests expect no open transaction on
        // the connection afterwards.
        database.Rollback(transaction);
        ADD_FAILURE() << WStringToString(error.GetFullText()) << "\n" << WStringToString(sql);
        return 0;
    }
    database.Rollback(transaction);
    return rows.GetRowCount();
}

void VRecordingProgress::SetRange(unsigned bar, unsigned maximum)
{
    // Calls for bars other than 0 are dropped, so the lists describe a single bar and can be
    // compared as a whole, such as 4 and then 2 for two loading phases.
    if (bar == 0)
        ranges.push_back(maximum);
}

void VRecordingProgress::SetPosition(unsigned bar, unsigned value)
{
    if (bar == 0)
        positions.push_back(value);
}

void VRecordingProgress::SetMessage(unsigned line, const std::wstring& text)
{
    if (line == 0)
        messages.push_back(text);
}

void EnsureTreeTestData()
{
    // Set at the very end, so a call that throws midway leaves it false and the next call starts
    // again from the first insert.
    static bool added = false;
    if (added)
        return;
    const VSuiteDatabase& db = VSuiteDatabase::Instance();
    db.Run({
        "insert into enu_dist_name (id, name, s_name) values (901, 'ПЧ', 'ПЧ')",
        "insert into adm_road (id, code, name) values (901, 'R1', 'Северная')",
        "insert into adm_road (id, code, name) values (902, 'R2', 'Южная')",
        "insert into adm_road (id, code, name) values (903, 'R3', 'Станционная')",
        "insert into adm_distantion (id, adm_road_id, code, name, enu_dist_name_id) values (911, 901, '11', "
        "'Тверская', 901)",
        "insert into adm_distantion (id, adm_road_id, code, name, enu_dist_name_id) values (912, 901, '12', "
        "'Клинская', 901)",
        "insert into adm_distantion (id, adm_road_id, code, name, enu_dist_name_id) values (921, 902, '21', "
        "'Южная-1', 901)",
        "insert into adm_distantion (id, adm_road_id, code, name, enu_dist_name_id) values (913, 901, '13', "
        "'Пустая', 901)",
        "insert into adm_direction (id, code, name, enu_dir_type_id) values (931, '10001', 'Москва - Тверь', 0)",
        "insert into adm_direction (id, code, name, enu_dir_type_id) values (932, '10002', 'Клин - Дубна', -1)",
        "insert into adm_direction (id, code, name, enu_dir_type_id) values (933, '20002', 'Парк А', 2)",
        "insert into adm_direction (id, code, name, enu_dir_type_id) values (934, '20003', 'Парк Б', 3)",
        "insert into adm_direction (id, code, name, enu_dir_type_id) values (935, 'О''Нил', 'Кавычка', 0)",
        "insert into adm_direction (id, code, name, enu_dir_type_id) values (936, '10009', 'Пустое', 0)",
        "insert into adm_way (id, adm_direction_id, code) values (941, 931, '1')",
        "insert into adm_way (id, adm_direction_id, code) values (942, 931, '2')",
        "insert into adm_way (id, adm_direction_id, code) values (943, 932, '1')",
        "insert into adm_way (id, adm_direction_id, code) values (944, 933, '1')",
        "insert into adm_way (id, adm_direction_id, code) values (945, 934, '1')",
        "insert into adm_way (id, adm_direction_id, code) values (946, 935, '1')",
        "insert into adm_way (id, adm_direction_id, code) values (947, 936, '1')",
    });
    // A period's id is its way's id plus 10: way 941 gets 951 and way 947 gets 957. The sections
    // below depend on this. The parentheses are needed because % binds tighter than +.
    for (int way = 941; way <= 947; ++way)
        db.Run({boost::str(boost::format("insert into tpl_dist_section_period (id, adm_way_id, start_date) values "
                                         "(%1%, %2%, '2020-01-01')") %
                           (way + 10) % way)});
    // The two sections of period 951 meet at 105 km 500 m, so they can be shown as one stretch
    // from 100 to 110 km. Distance 913 gets none. The ride runs from 101000 to 102000 on way 941,
    // inside the stretch of distance 911.
    db.Run({
        "insert into tpl_dist_section (tpl_dist_section_period_id, adm_distantion_id, start_km, start_m, end_km, "
        "end_m) values (951, 911, 100, 0, 105, 500)",
        "insert into tpl_dist_section (tpl_dist_section_period_id, adm_distantion_id, start_km, start_m, end_km, "
        "end_m) values (951, 912, 105, 500, 110, 0)",
        "insert into tpl_dist_section (tpl_dist_section_period_id, adm_distantion_id, start_km, start_m, end_km, "
        "end_m) values (952, 911, 200, 0, 201, 0)",
        "insert into tpl_dist_section (tpl_dist_section_period_id, adm_distantion_id, start_km, start_m, end_km, "
        "end_m) values (953, 912, 50, 0, 60, 0)",
        "insert into tpl_dist_section (tpl_dist_section_period_id, adm_distantion_id, start_km, start_m, end_km, "
        "end_m) values (954, 921, 1, 0, 2, 0)",
        "insert into tpl_dist_section (tpl_dist_section_period_id, adm_distantion_id, start_km, start_m, end_km, "
        "end_m) values (955, 921, 3, 0, 4, 0)",
        "insert into tpl_dist_section (tpl_dist_section_period_id, adm_distantion_id, start_km, start_m, end_km, "
        "end_m) values (956, 921, 5, 0, 6, 0)",
        "insert into tpl_dist_section (tpl_dist_section_period_id, adm_distantion_id, start_km, start_m, end_km, "
        "end_m) values (957, 921, 7, 0, 8, 0)",
        "insert into msr_trail (adm_way_id, filename, nvps, date_trail, start_abs, end_abs) values "
        "(941, 'ride1.c4f', 'ВПС-1', '2024-05-01 10:00:00', 101000, 102000)",
    });
    // Both %2$02d places take the station number, padded to two digits: station 7 gets id 967,
    // code S07 and the same 07 in its name. The padding keeps text order equal to number order.
    for (int station = 1; station <= 25; ++station)
        db.Run({boost::str(boost::format("insert into adm_station (id, code, name, adm_road_id) values "
                                         "(%1%, 'S%2$02d', 'Станция %2$02d', 903)") %
                           (960 + station) % station)});
    // Both parks belong to station 961, the first one made above. Park 991 has two ways and park
    // 992 has none.
    db.Run({
        "insert into stw_park (id, adm_station_id, name) values (991, 961, 'Парк 1')",
        "insert into stw_park (id, adm_station_id, name) values (992, 961, 'Пустой парк')",
        "insert into stw_way (stw_park_id, code) values (991, '1')",
        "insert into stw_way (stw_park_id, code) values (991, '2')",
    });
    added = true;
}
