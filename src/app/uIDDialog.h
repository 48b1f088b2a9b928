#pragma once
// The input dialog of "Set Musicbrainz ID" and "Set TMDB ID".

#include <QString>

class QWidget;

// Asks for the id of the item called `name`, offering `value`; the answer goes
// into `value`.  False when the user cancels.  The name comes from the media
// centre's database and is shown as plain text, cut in the middle when it is
// too long for the dialog (the whole name is its tooltip); the dialog is wide
// enough for a MusicBrainz id and its whole caption.
bool AskForID(QWidget *parent, const QString &caption, const QString &name, QString &value);
