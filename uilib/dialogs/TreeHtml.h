#pragma once

// A tree control written as HTML into a page writer: the root's text as a heading, then the items as nested
// unordered lists, every text escaped (they come from ride files and the database).

class VTextFileWriter;
class wxTreeCtrl;

void WriteTreeHtml(VTextFileWriter& writer, const wxTreeCtrl& tree);
