/*
 * Turns menu ids into report kinds through one constant table that both functions read, so a new
 * row serves the lookup and the list of ids together.
 */
#include "admin/commands/StatementKinds.h"

#include <utility>

namespace
{
// Menu id and report kind.
constexpr std::pair<int, std::int32_t> StatementMenus[] = {
    {46, 1012},  {47, 1024},  {48, 1017},  {49, 1014},  {50, 1015},  {51, 1007},  {63, 1008},  {64, 1009},
    {69, 1003},  {70, 1004},  {81, 1018},  {82, 1039},  {89, 1001},  {90, 1043},  {91, 1022},  {92, 1019},
    {93, 1011},  {94, 1023},  {95, 1025},  {96, 1026},  {98, 1021},  {101, 1044}, {102, 1020}, {103, 1010},
    {105, 1042}, {106, 1040}, {107, 1016}, {109, 1002}, {110, 1028}, {111, 1029}, {112, 1030}, {113, 1031},
    {116, 1045}, {117, 1046}, {118, 1005}, {130, 1047}, {132, 1048}, {133, 1049}, {141, 1027}, {142, 1006},
    {154, 1051}, {155, 1034}, {156, 1035}, {157, 1036}, {158, 1050}, {159, 1032}, {160, 1041}, {162, 1037},
    {163, 1038}, {167, 1033},
};
} // namespace

std::int32_t StatementKindOfMenu(int id)
{
    // Menu 61 is not a row of the table; without this test it would fall through to 0.
    if (id == CurveDebugStatementMenu)
        return CurveDebugStatementKind;
    // Linear search in which the first row with the id wins: 46 gives 1012.
    for (const auto& [menu, kind] : StatementMenus)
        if (menu == id)
            return kind;
    return 0;
}

std::vector<int> StatementMenuIds()
{
    std::vector<int> ids;
    for (const auto& entry : StatementMenus)
        ids.push_back(entry.first);
    return ids;
}
