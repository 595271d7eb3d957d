#pragma once
// The function key of record windows' fields: F2 in a lookup field opens the
// pick-list window, F2 in a file field opens the file chooser.
#include <QString>

class QWidget;
namespace tk {
class DBLookupCombo;
class DBEdit;
} // namespace tk

// F2 in a lookup field: opens the pick-list window on "CARRIER" (owner = the
// record window), and when it closes the field offers the changed list.
// Returns true when the key was F2 (handled).
bool lookup_field_key(QWidget *owner, int key, tk::DBLookupCombo *field);

// F2 in a file field: opens the file chooser (default extension "*", pattern
// "*.*", start folder BROWSE_START_HERE of the configuration row) and writes
// the chosen path into the field's column, without a drive letter and in the
// case the file system spells it, trimmed or not as the caller asks; cancel
// changes nothing. Returns true when the key was F2.
bool file_field_key(QWidget *owner, int key, tk::DBEdit *field, bool trim);

// A chosen path without its drive ("C:\x" -> "\x"); a path with no drive is kept whole.
QString path_without_drive(const QString &path);
