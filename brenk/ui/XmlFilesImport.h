#pragma once

// The command "Импорт из XML" of the database editor: the statements of XML command documents run in the editor's
// shared transaction, all of them or none.

#include <boost/shared_ptr.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class VIBDatabase;
struct VIBTransaction;
class wxWindow;

// Asked before anything of the files runs when the shared transaction holds unsaved changes, which a failed import
// would take back with its own: true once the owner has saved or discarded them (the main window's question about
// pending changes), false to leave the import.
using VConfirmPendingChanges = std::function<bool()>;

// Asks for one or more files ("Открыть файл...") over the parent and imports them as ImportXmlFiles does; false
// when no file was chosen.
bool ImportChosenXmlFiles(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database,
                          const std::shared_ptr<VIBTransaction>& transaction,
                          const VConfirmPendingChanges& confirmPendingChanges);

// Reads every file first, then runs their commands in order in the shared transaction (started when it is not) under
// the progress window "Импорт данных", each question of a file put in a yes/no box. True when every file ran: its
// statements stay in the transaction, uncommitted, for the owner to save or discard (and to reload its grids). False
// when a file did not load (nothing ran), the pending changes were not settled, a statement failed or the user
// cancelled: then the transaction is rolled back and nothing of the files is left, and the error (or the cancel, in
// an information box) has been shown over the parent.
bool ImportXmlFiles(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database,
                    const std::shared_ptr<VIBTransaction>& transaction, const std::vector<std::wstring>& paths,
                    const VConfirmPendingChanges& confirmPendingChanges);
