#pragma once

// The command "Выполнить запрос из файла": an SQL script file run in the editor's shared transaction.

#include <boost/shared_ptr.hpp>

#include <memory>

class VIBDatabase;
struct VIBTransaction;
class wxWindow;

// Asks for the file ("Открыть файл...") over the parent and runs its statements one after another in the shared
// transaction (started when it is not). The first failing statement ends the run with its error shown over the
// parent; the statements before it stay in the transaction. Nothing is committed: the owner saves or discards. True
// when a file was chosen, whether it ran whole or in part: the owner then reloads its grids.
bool RunChosenSqlFile(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database,
                      const std::shared_ptr<VIBTransaction>& transaction);
