#pragma once

#include <functional>

#include <QString>
#include <QWidget>

class QLineEdit;
class QPushButton;

class TDM;
class TFArticolo;

namespace ui {
class DBGrid;
class Dialogs;
} // namespace ui

//! The content of the main window's "Servizi/Articoli" page: toolbar, search and the grid on the data
//! module's shared TArticoli. The main window hosts it, keeps the grid's layout under SezioneLayout and
//! calls TabSheet3Show() when the page is shown.
class PaginaArticoli final : public QWidget
{
    Q_OBJECT

public:
    PaginaArticoli(TDM& dm, ui::Dialogs& dialogs, QWidget* parent = nullptr);
    ~PaginaArticoli() override;
    PaginaArticoli(const PaginaArticoli&) = delete;
    PaginaArticoli& operator=(const PaginaArticoli&) = delete;

    //! The grid DBGArticoli, whose layout the main window restores and stores.
    ui::DBGrid* griglia() const { return DBGArticoli; }
    static const QString SezioneLayout; //!< "dbgridarticoli"
    //! The search box ECercaArticoli.
    QLineEdit* ricerca() const { return ECercaArticoli; }

    //! The page has been shown: the search box takes the focus.
    void TabSheet3Show();

    //! "Stampa": prints the article list; nothing happens while it is not set.
    std::function<void()> stampa;
    //! Shows the edit window the page opens, already prepared; empty means its modal loop. Tests drive
    //! the window here instead; it must return once the window has closed.
    std::function<void(TFArticolo& scheda)> mostraScheda;

    void BNuovoArticoloClick();
    void BModificaArticoloClick();
    void BEliminaArticoloClick();
    void BStampaArticoliClick();

private:
    TDM& m_dm;
    ui::Dialogs& m_dialogs;

    QPushButton* BNuovoArticolo = nullptr;
    QPushButton* BModificaArticolo = nullptr;
    QPushButton* BEliminaArticolo = nullptr;
    QPushButton* BStampaArticoli = nullptr;
    QPushButton* BEsportaCsvArticoli = nullptr;
    QLineEdit* ECercaArticoli = nullptr;
    ui::DBGrid* DBGArticoli = nullptr;
};
