#pragma once

#include <QString>
#include <QStringList>

// Texts of the electronic invoice: the schema takes most of them in Latin-1 (its "Latin" types) and some in
// plain ASCII, each up to a length of its own; line breaks and runs of blanks carry no meaning there.
namespace fatturapa {

//! \a testo in the characters of Latin-1 without control characters: the Windows-1252 signs outside it
//! become their plain spelling (’ an apostrophe, € "EUR"), others a question mark; blanks are collapsed and
//! the result is cut to \a lunghezza characters.
QString testoLatino(const QString& testo, int lunghezza);

//! The same in ASCII: accented letters lose their accent ("Città" becomes "Citta").
QString testoAscii(const QString& testo, int lunghezza);

//! \a testo cut into pieces of at most \a lunghezza Latin-1 characters, for an element that repeats.
QStringList pezziLatini(const QString& testo, int lunghezza);

} // namespace fatturapa
