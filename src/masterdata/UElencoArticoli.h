#pragma once

#include <functional>

#include <QDialog>
#include <QString>
#include <QVariant>

#include "db/Dataset.h"
#include "db/Transaction.h"

class QLineEdit;
class QPushButton;

class TDM;
class TFArticolo;

namespace ui {
class DBGrid;
class Dialogs;
} // namespace ui

//! The article list "Elenco Articoli", opened from the document editor: search, create, change and
//! delete articles, and "Seleziona", which hands the chosen article to the function the editor gave.
//! It works on a dataset of its own. Create it with new: the window deletes itself when it closes.
class TFELencoArticoli final : public QDialog
{
    Q_OBJECT

public:
    //! Receives the chosen article: ID, code, description and price (the caller adds the line).
    using AggiungiArticolo = std::function<void(const QVariant& id, const QString& codice,
                                                const QString& descrizione, double prezzo)>;

    TFELencoArticoli(TDM& dm, ui::Dialogs& dialogs, QWidget* parent = nullptr);
    ~TFELencoArticoli() override;
    TFELencoArticoli(const TFELencoArticoli&) = delete;
    TFELencoArticoli& operator=(const TFELencoArticoli&) = delete;

    //! Opens the list's dataset and keeps \a aggiungi for "Seleziona", without showing the window.
    void preparaElenco(AggiungiArticolo aggiungi);
    //! preparaElenco() and then shows the window modally; returns when it has closed.
    void ApriElenco(AggiungiArticolo aggiungi);

    //! The search of the article lists, for this window and the main window's page alike: blanks only
    //! switch the filter of \a articoli off, anything else filters description and code on the text as typed.
    static void CercaArticoli(db::Dataset& articoli, const QString& testo);

    //! Shows the edit window the list opens, already prepared; empty means its modal loop. Tests drive
    //! the window here instead; it must return once the window has closed.
    std::function<void(TFArticolo& scheda)> mostraScheda;

    void BNuovoArticoloClick();
    void BModificaArticoloClick();
    void BEliminaArticoloClick();
    void BSelezionaClick();

    //! The list's own dataset and grid.
    db::Dataset& articoli() { return m_TArticoli; }
    ui::DBGrid* griglia() const { return DBGArticoli; }
    //! The layout file: `dbgrid` in the program folder.
    QString fileLayout() const;
    static const QString SezioneLayout; //!< "dbgridelencoarticoli"

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void creaControlli();
    //! Reads the list again from the database and stands on \a id when it is given and still there.
    void ricaricaElenco(const QVariant& id);

    TDM& m_dm;
    ui::Dialogs& m_dialogs;
    db::Transaction m_TSArticoli;
    db::Dataset m_TArticoli;
    AggiungiArticolo m_aggiungi;
    bool m_chiuso = false;

    QPushButton* BNuovoArticolo = nullptr;
    QPushButton* BModificaArticolo = nullptr;
    QPushButton* BEliminaArticolo = nullptr;
    QPushButton* BSeleziona = nullptr;
    QLineEdit* ECercaArticoli = nullptr;
    ui::DBGrid* DBGArticoli = nullptr;
};
