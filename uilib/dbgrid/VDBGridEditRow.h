#pragma once

// The row editor of the database grid: the cells of the grid's current record, one field per shown column, typed in
// and written back through the grid's insert or update template. "<<<" and ">>>" write a changed record and move on to
// the record above or below; "Закрыть" writes a changed record and ends the editor; "Отмена" ends it without
// writing. A record is written only when it was changed while it was shown, and a failed write keeps the editor on
// the record with the typed values.

#include <wx/dialog.h>

class VDBGrid;
class wxGrid;
class wxGridEvent;
class wxKeyEvent;

class VDBGridEditRow : public wxDialog
{
public:
    enum
    {
        ID_NEXT = 509,
        ID_PREVIOUS = 510,
    };

    // newRow: the grid row of the record being added, -1 when changing the current record.
    VDBGridEditRow(VDBGrid* grid, const wxString& title, int newRow);

    // Fills the fields from the grid's current record; the record shown is the one a write goes to.
    void ShowRow();
    // The choice list of a field, from the grid's choice query of that column and the texts of the fields.
    void SetChoices(int field);
    // Whether the record being added was inserted.
    bool Inserted() const { return inserted; }
    bool IsAdding() const { return newRow >= 0 && !inserted; }
    wxGrid* GetFields() const { return fields; }

private:
    // Copies the fields into the grid's current row and writes it; false after a shown error.
    bool Apply();
    void Move(bool up);
    void OnClose(wxCommandEvent& event);
    void OnKeyDown(wxKeyEvent& event);

    VDBGrid* grid;
    wxGrid* fields;
    int newRow;
    bool inserted = false;
    // A field was changed since the record was shown.
    bool changed = false;
};
