#pragma once

// A read-only transaction stops every change of data but not the advance of a sequence, which no transaction
// undoes, nor the statements that a block runs from a text made at run time. The texts of queries from outside
// (graph descriptions, report templates) are read for those before they run.

#include <string>

// Whether the SQL text calls GEN_ID, takes NEXT VALUE FOR a sequence or runs EXECUTE STATEMENT, in any case of
// letters and with comments or line breaks between the words; string literals (also Q'…' ones), quoted names
// and comments are not read. The text is read as the server's lexer reads it: a line comment ends at a carriage
// return or a line feed, a block comment at the first "*/" after its opening, a literal or a quoted name at its
// quote that is not doubled, and letters are ASCII letters whatever the locale.
bool EscapesReadOnly(const std::string& text);

// Whether the text, read as above, may leave a change in its transaction, which its commit keeps and its rollback
// undoes: it names a change of rows (INSERT, UPDATE, DELETE, MERGE, EXECUTE PROCEDURE), as a block that gives rows
// may do between them, or runs EXECUTE STATEMENT, whose text may. A sequence's advance (GEN_ID, NEXT VALUE FOR),
// which no transaction undoes, leaves none. Those words as quoted names, and a select's FOR UPDATE, change nothing.
// A procedure that a select reads from is not looked into.
bool MayWrite(const std::string& text);
