// The texts of outside queries that a read-only transaction would not stop.

#include <gtest/gtest.h>

#include "dblib/dblib/ReadOnlyEscapes.h"

#include <string>
#include <vector>

namespace
{
// A text and whether the reading finds what the test looks for in it.
struct VTextCase
{
    const char* text;
    bool found;
};

void ExpectFound(const std::vector<VTextCase>& cases, bool (*find)(const std::string&))
{
    for (const VTextCase& c : cases)
        EXPECT_EQ(find(c.text), c.found) << c.text;
}
} // namespace

TEST(ReadOnlyEscapes, SequenceCallsAndDynamicStatementsAreFoundOutsideLiteralsAndComments)
{
    ExpectFound(
        {
            {"select gen_id(g, 1) as x, 1 as y from rdb$database", true},
            {"SELECT GEN_ID\n/* the step */ (g, 1) FROM RDB$DATABASE", true},
            {"select 1 from rdb$database where 1 < Gen_Id(g,0)", true},
            {"select \"GEN_ID\"(g, 1) from rdb$database", true},
            {"select next value for g from rdb$database", true},
            {"select NEXT -- the sequence\n VALUE\tFOR g from rdb$database", true},
            {"execute block returns (x integer) as begin execute statement 'select 1 from rdb$database' into :x; "
             "suspend; end",
             true},
            {"select 'gen_id(g, 1)' as label, 1 as x, 2 as y from rdb$database", false},
            {"select q'{it's gen_id(g, 1)}' as label from rdb$database", false},
            {"select 1 as x /* gen_id(g, 1) */ from rdb$database -- next value for g", false},
            {"select gen_id as x, next_value as y from t", false},
            {"select \"gen_id\" from t", false},
            {"select x from t where note = 'it''s next value for g'", false},
            // A line comment ends at a carriage return as at a line feed; other breaks and blanks leave it open.
            {"select 1 as x -- c\r, gen_id(g, 1) as y from rdb$database", true},
            {"select 1 as x -- c\r\n, gen_id(g, 1) as y from rdb$database", true},
            {"select 1 as x -- c\n, gen_id(g, 1) as y from rdb$database", true},
            {"select 1 as x -- c\f, gen_id(g, 1) as y from rdb$database", false},
            {"select 1 as x -- c\v, gen_id(g, 1) as y from rdb$database", false},
            {"select 1 as x -- c\xC2\x85, gen_id(g, 1) as y from rdb$database", false},
            {"select 1 as x -- c\xE2\x80\xA8, gen_id(g, 1) as y from rdb$database", false},
            // Literals and quoted names run over line breaks and hold comment marks as text.
            {"select 'a\n-- b' as x, gen_id(g, 1) as y from rdb$database", true},
            {"select 'a\r' as x /* c\r */, gen_id(g, 1) as y from rdb$database", true},
            {"select 1 as \"a -- b\", gen_id(g, 1) as y from rdb$database", true},
            {"select 1 as \"/*\", gen_id(g, 1) as y, 2 as \"*/\" from rdb$database", true},
            // The star that opens a block comment does not close it.
            {"select 1 as x /*/ gen_id(g, 1) /*/ from rdb$database", false},
            {"select 1 as x /**/, gen_id(g, 1) as y from rdb$database", true},
            // Q'…' ends at the first closing delimiter before a quote; one never closed is a Q and a plain literal.
            {"select q'{a}}' as s, gen_id(g, 1) as y from rdb$database", true},
            {"select q'!a'!' as s, next value for g as y from rdb$database", true},
            {"select q'{a' as s, gen_id(g, 1) as y from rdb$database", true},
            // Letters are ASCII letters: a byte above 127 parts words.
            {"select 1 as x\xC3\x89, gen_id(g, 1) as y from rdb$database", true},
        },
        EscapesReadOnly);
}

TEST(ReadOnlyEscapes, ABlockMayWriteWhereItChangesRowsOrRunsAStatementsTextAndAReadOrASequenceMayNot)
{
    ExpectFound(
        {
            {"execute block returns (n integer) as begin Insert into t (id) values (1); n = 1; suspend; end", true},
            {"execute block returns (n integer) as begin update or insert into t (id) values (1) matching (id); "
             "suspend; "
             "end",
             true},
            {"execute block returns (n integer) as begin delete from t; merge into t using u on t.id = u.id when "
             "matched "
             "then delete; suspend; end",
             true},
            {"execute block returns (n integer) as begin execute procedure p; suspend; end", true},
            {"execute block returns (n integer) as begin execute statement 'update t set x = 1'; suspend; end", true},
            // A sequence's advance is no change that the transaction holds.
            {"select next value for g from rdb$database", false},
            {"select gen_id(g, 1) from rdb$database", false},
            {"execute block returns (n integer) as begin for select id from t into :n do suspend; end", false},
            {"select 'insert into t' as s, \"Note\" from t /* update */ -- delete", false},
            {"select inserted, updated_at from t", false},
            // A quoted name is a name, whatever its letters; a select for update changes no row, with a lock or not.
            {"select \"INSERT\", \"DELETE\" from \"UPDATE\"", false},
            {"select id from t where id = 1 for update", false},
            {"select id from t For\n Update of id with lock", false},
            {"execute block returns (n integer) as begin for select id from t for update into :n do suspend; end", false},
            {"execute block returns (n integer) as begin for select id from t for update into :n do update t set x = 1 "
             "where current of c; suspend; end",
             true},
        },
        MayWrite);
}
