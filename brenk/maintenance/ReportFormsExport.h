#pragma once

// The editor's documents from the suite's XML templates over the whole database: the data exports of "Экспорт в
// XML" and the report forms of "Отчетные формы". Each chosen template is built under a progress window of its own
// with the row preview over the parent; its queries run in the builder's own read-only transaction, which ends
// with the build, also when it fails. A template that fails is shown and the next one is built; a cancel by the
// user is written to the program log and ends the command.

#include <boost/shared_ptr.hpp>

class VIBDatabase;
class wxWindow;

// "Экспорт в XML": the export templates chosen in the dialog "Экспорт" (the program's and the user's export
// folders, every template, unsigned) are written as XML into the documents folder, or the template's own folder
// within it, and not opened. The dialog comes back after each export until the user closes it.
void ExportThroughTemplates(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database);

// "Отчетные формы": the report templates meant for the database chosen in the dialog "Отчеты" (the program's and
// the user's template folders, signed), each given afresh the parameters that select every main way over all
// dates, built in the report file format of the options into the documents folder and opened with the report
// options' command, or shown in a viewer window of its own when the options ask for the built-in viewer.
void BuildDatabaseReportForms(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database);
