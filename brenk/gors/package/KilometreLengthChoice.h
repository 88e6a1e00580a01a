#pragma once

// The choice of the default kilometre length of the passport import dialogs: "0" and "1000", and the length of the
// database's SRV_OPTIONS chosen (added when it is neither); 1000 with an error line in the program log when the
// database has none. A database error is shown over the parent and leaves 1000 chosen.

class VIBDatabase;
class wxChoice;
class wxWindow;

wxChoice* MakeKilometreLengthChoice(wxWindow* parent, VIBDatabase& database);
