#pragma once

// The dialog "Загрузка БД ГОР-С" of the editor's command "Конвертировать административную структуру из БД ГОР-С
// (таблицы XML)": the user chooses the road ("CODE - NAME" of ADM_ROAD) whose units and ПДБ sections are loaded from
// the GORS XML export folder (LoadGorsAdminSections) into the transaction that the main window lends.

#include <boost/shared_ptr.hpp>

#include <wx/dialog.h>

#include <functional>
#include <memory>
#include <string>

class VIBDatabase;
class wxComboBox;
struct VIBTransaction;

class VConvertAdminSectionsFromGORSDialog : public wxDialog
{
public:
    // Fills the road list from the database; throws what the query throws.
    VConvertAdminSectionsFromGORSDialog(wxWindow* parent, const std::wstring& folder,
                                        const boost::shared_ptr<VIBDatabase>& database,
                                        const std::shared_ptr<VIBTransaction>& transaction);

    // After the dialog ended with OK: the load of the chosen road under the progress window "Загрузка данных
    // ГОР-С", in the lent transaction as RunInLentTransaction runs it (a failure rolls it back and is thrown on;
    // the program asked to end stops it so, with VImportStopped). False when the main window's pending changes were
    // not settled and nothing ran.
    bool LoadSections(const std::function<bool()>& confirmPendingChanges);

    wxComboBox* GetRoads() const { return roads; }

private:
    std::wstring folder;
    boost::shared_ptr<VIBDatabase> database;
    std::shared_ptr<VIBTransaction> transaction;
    wxComboBox* roads = nullptr;
};

// The main window's command "Конвертировать административную структуру из БД ГОР-С (таблицы XML)": the folder
// chooser "Выберите папку", then as ConvertAdminSectionsFromGorsFolder.
bool ConvertAdminSectionsFromGors(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database,
                                  const std::shared_ptr<VIBTransaction>& transaction,
                                  const std::function<bool()>& confirmPendingChanges);
// The dialog over the folder and, when it ends with OK, the load. Its database connection, its open transaction (the
// load stays in it, uncommitted) and its question about unsaved changes (true once they are saved or discarded). An
// error is shown over the parent, the transaction then rolled back; a load stopped as the program ends is rolled
// back so and its box says that it stopped (TellImportStopped). True when the load ran: the main window then
// reloads its grids of the ПЧУ, ПД and ПДБ.
bool ConvertAdminSectionsFromGorsFolder(wxWindow* parent, const std::wstring& folder,
                                        const boost::shared_ptr<VIBDatabase>& database,
                                        const std::shared_ptr<VIBTransaction>& transaction,
                                        const std::function<bool()>& confirmPendingChanges);
