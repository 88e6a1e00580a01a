#pragma once

// The command "Импорт данных" of the main window: the SQL statements of an XML command document (the chosen file)
// run in one transaction of the database, each confirmed as the file asks.

#include <boost/shared_ptr.hpp>

class VIBDatabase;
class wxWindow;

// Asks for the file ("Открыть файл...") over the parent and imports it under the progress window "Импорт данных"
// with its questions put in yes/no boxes. True when every statement ran and the transaction was committed: the
// caller then refreshes its repair list. False when no file was chosen, or when the file did not load, a statement
// failed, the commit failed or the user cancelled: then nothing of the file is stored, and the error (or the
// cancel, in an information box) has been shown over the parent.
bool ImportXmlData(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database);
