#pragma once

#include <QString>
#include <QWidget>

#include "db/Dataset.h"
#include "db/Transaction.h"

class QComboBox;
class QLineEdit;
class QPushButton;

class TDM;

namespace ui {
class DBGrid;
class Dialogs;
} // namespace ui

//! One of the two short lists of the settings window, payment methods or numbering suffixes: the grid
//! with "Aggiungi", "Modifica" and "Elimina", the edit box with "Conferma" and "Annulla" that a new or
//! changed entry is typed into, and the list that picks the default new documents receive. It owns the
//! list's dataset, which commits every change at once. Picking a default writes it into the settings
//! row without any signal, so the window's unchanged flag stays as it was whatever happens here.
class ListaImpostazioni final : public QWidget
{
    Q_OBJECT

public:
    //! What tells the two lists apart: their table, texts and control names.
    struct Descrizione
    {
        QString tabella;               //!< TPAGAMENTI
        QString nomeDataset;           //!< TPagamenti
        int lunghezza = 0;             //!< of DESCRIZIONE in the table
        QString titoloColonna;         //!< MODALITA' PAGAMENTO
        QString nomeTesto;             //!< what the edit box is called, since it has no caption
        QString didascaliaPredefinito; //!< the caption of the default list
        QString campoPredefinito;      //!< the settings row's column holding the default
        QString domandaElimina;        //!< followed by the entry's text and "?"
        //! The objectNames of the controls.
        QString griglia, aggiungi, modifica, elimina, testo, conferma, annulla, predefinito;
    };
    static Descrizione pagamenti();
    static Descrizione suffissi();

    //! \a impostazioni is the settings row's dataset, the one the window saves (dm.TOpzioni).
    ListaImpostazioni(TDM& dm, ui::Dialogs& dialogs, db::Dataset& impostazioni,
                      const Descrizione& descrizione, QWidget* parent = nullptr);
    ~ListaImpostazioni() override;
    ListaImpostazioni(const ListaImpostazioni&) = delete;
    ListaImpostazioni& operator=(const ListaImpostazioni&) = delete;

    //! Opens the list and fills the default list, selecting the stored default. Throws db::DbError.
    void apri();
    //! After a restore: reads the list again from the new file, leaving an entry being typed, and fills
    //! the default list from the restored settings row. Throws db::DbError.
    void riapri();
    //! Writes an entry still being added or changed with the values its row holds (the edit box's text
    //! is taken only by "Conferma"), for the window's save. Throws db::DbError.
    void salvaInSospeso();
    //! Drops an entry still being added or changed and goes back to browsing.
    void annullaInSospeso();
    //! True while an entry is being added or changed.
    bool inInserimento() const { return m_inserimento; }

    //! The list's dataset (TPagamenti or TSuffissi).
    db::Dataset& elenco() { return m_elenco; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void creaControlli();

    void AggiungiClick();
    void ModificaClick();
    void ConfermaClick();
    void AnnullaClick();
    void EliminaClick();
    void PredefinitoCambiato(int indice);
    void ElencoCurrentChanged();

    //! Shortens the grid and shows the edit box for the row just appended or put into edit.
    void entra();
    //! Gives the grid back its full height and hides the edit box.
    void esci();
    //! True while an entry is being typed, which then gets the focus back.
    bool voceInCorso();
    //! Fills the default list by the two counting and listing queries; selects the stored default when
    //! \a mantieniScelta is false, else the entry chosen now.
    void riempiPredefiniti(bool mantieniScelta);

    TDM& m_dm;
    ui::Dialogs& m_dialogs;
    db::Dataset& m_impostazioni;
    Descrizione m_descrizione;
    db::Transaction m_transazione;
    db::Dataset m_elenco;

    bool m_inserimento = false; //!< an entry is being added or changed
    bool m_riempiendo = false;  //!< the default list is being filled, which writes nothing

    ui::DBGrid* DBGElenco = nullptr;
    QPushButton* BAggiungi = nullptr;
    QPushButton* BModifica = nullptr;
    QPushButton* BElimina = nullptr;
    QWidget* m_rigaTesto = nullptr;
    QLineEdit* ETesto = nullptr;
    QPushButton* BConferma = nullptr;
    QPushButton* BAnnulla = nullptr;
    QComboBox* CBPredefinito = nullptr;
};
