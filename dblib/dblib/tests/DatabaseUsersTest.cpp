// The user list of the service manager: its answers read within their buffers, also when cut at the end, and the
// real server's list with names compared whole.

#include "dblib/dblib/DatabaseUsers.h"
#include "baselib/strlib/Strings.h"
#include "dblib/dblib/VIBService.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::string Item(char tag, const std::string& text)
{
    return std::string(1, tag) + static_cast<char>(text.size() & 0xFF) + static_cast<char>(text.size() >> 8) + text;
}

std::string Number(char tag, unsigned char value)
{
    return std::string(1, tag) + static_cast<char>(value) + std::string(3, '\0');
}

// An answer of the buffer's size: the tag, the length of the items, the items, the closing byte and zeros.
std::string Answer(const std::string& items, char closing, std::size_t size)
{
    std::string answer = std::string(1, static_cast<char>(isc_info_svc_get_users)) +
                         static_cast<char>(items.size() & 0xFF) + static_cast<char>(items.size() >> 8) + items;
    answer += closing;
    answer.resize(size, '\0');
    return answer;
}

std::vector<std::string> Names(const std::vector<VListedUser>& users)
{
    std::vector<std::string> names;
    for (const VListedUser& user : users)
        names.push_back(user.name + (user.admin ? "*" : ""));
    return names;
}
} // namespace

TEST(UserListAnswer, ListsGoOnOverCutAnswersAndCutItemsEndTheList)
{
    const std::string sysdba = Item(isc_spb_sec_username, "SYSDBA") + Number(isc_spb_sec_userid, 0) +
                               Number(isc_spb_sec_groupid, 0) + Number(isc_spb_sec_admin, 1);
    const std::string velta =
        Item(isc_spb_sec_username, "VELTA") + Item(isc_spb_sec_firstname, "Иван") + Number(isc_spb_sec_admin, 0);

    // A whole list in one answer.
    std::string items;
    EXPECT_TRUE(AppendUserListAnswer(Answer(sysdba + velta, isc_info_end, 64).data(), 64, items));
    EXPECT_EQ(Names(ParseUserListItems(items)), (std::vector<std::string>{"SYSDBA*", "VELTA"}));

    // The same list cut inside the second user's name: the first answer says it goes on.
    const std::string whole = sysdba + velta;
    const std::size_t cut = sysdba.size() + 4;
    items.clear();
    EXPECT_FALSE(AppendUserListAnswer(Answer(whole.substr(0, cut), isc_info_truncated, 40).data(), 40, items));
    EXPECT_TRUE(AppendUserListAnswer(Answer(whole.substr(cut), isc_info_end, 40).data(), 40, items));
    EXPECT_EQ(Names(ParseUserListItems(items)), (std::vector<std::string>{"SYSDBA*", "VELTA"}));

    // A list the server had no more of within the query's time goes on in the next answer.
    items.clear();
    EXPECT_FALSE(AppendUserListAnswer(Answer(sysdba, isc_info_svc_timeout, 40).data(), 40, items));
    EXPECT_TRUE(AppendUserListAnswer(Answer(velta, isc_info_end, 40).data(), 40, items));
    EXPECT_EQ(Names(ParseUserListItems(items)), (std::vector<std::string>{"SYSDBA*", "VELTA"}));

    // Items that fill the buffer to its last byte go on in the next answer.
    items.clear();
    const std::string full = Answer(sysdba, isc_info_end, 3 + sysdba.size());
    EXPECT_FALSE(AppendUserListAnswer(full.data(), full.size(), items));

    // Lengths that run past the end are never read beyond it.
    for (const std::string& broken :
         {Item(isc_spb_sec_username, "VELTA").substr(0, 6), std::string(1, isc_spb_sec_username) + "\xFF\xFF" + "VEL",
          Number(isc_spb_sec_userid, 0).substr(0, 3)})
        EXPECT_EQ(Names(ParseUserListItems(sysdba + broken)), (std::vector<std::string>{"SYSDBA*"}));
    std::string answer = Answer(sysdba, isc_info_end, 16);
    answer[1] = '\x7F';
    EXPECT_THROW(AppendUserListAnswer(answer.data(), answer.size(), items), std::exception);
}

TEST(DatabaseUsers, TheServerListsItsAdministratorByItsWholeName)
{
    const auto settings = VTestDbSettings::FromEnvironment();
    SetServiceAdminAccount({settings.user, settings.password});
    EXPECT_TRUE(CanAttachServiceManager(LocalServerAddress));
    EXPECT_TRUE(DatabaseUserExists(L"SYSDBA"));
    for (const wchar_t* part : {L"SYSDB", L"SYSDBAX", L"sysdba", L""})
        EXPECT_FALSE(DatabaseUserExists(part)) << WStringToUtf8(part);

    SetServiceAdminAccount({settings.user, settings.password + "-wrong"});
    EXPECT_FALSE(CanAttachServiceManager(LocalServerAddress));
    EXPECT_THROW(DatabaseUserExists(L"SYSDBA"), std::exception);
    SetServiceAdminAccount({settings.user, settings.password});
}
