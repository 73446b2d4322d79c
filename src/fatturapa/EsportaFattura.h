#pragma once

#include <QString>

class TDM;

namespace ui {
class Dialogs;
}

// The "Esporta XML" of the editor and of the document list: one call with the document's key and the folder
// the user chose.
namespace fatturapa {

//! How an export went.
struct EsitoEsportazione
{
    bool riuscito = false;
    QString percorso;  //!< the file written, when riuscito
    QString messaggio; //!< Italian, to show as it is: where the file went, or why nothing was written
};

//! Exports the stored document \a rnd (an invoice or a credit note; save it first) as a FatturaPA file
//! IT<partita IVA>_<progressive>.xml into \a cartella. The file is built from the document, its lines, the
//! settings and the customer, validated against the schema and the exchange system's arithmetic, and only
//! then written whole (never a partial file) while the settings' PROGRESSIVO_INVIO goes up by one in the
//! same unit of work; a refusal writes nothing and consumes no progressive. Throws db::DbError when the
//! database fails.
[[nodiscard]] EsitoEsportazione esporta(TDM& dm, const QString& rnd, const QString& cartella);

//! The same, showing the outcome's message with \a dialogs (the path of the file, or the refusal).
EsitoEsportazione esporta(TDM& dm, ui::Dialogs& dialogs, const QString& rnd, const QString& cartella);

} // namespace fatturapa
