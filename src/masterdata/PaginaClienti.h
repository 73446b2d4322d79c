#pragma once

#include <functional>
#include <optional>

#include <QVariant>
#include <QWidget>

#include "masterdata/UCliente.h"

class QLineEdit;
class QPushButton;

class TDM;

namespace ui {
class DBGrid;
class Dialogs;
} // namespace ui

//! The content of the main window's "Clienti" page: toolbar, search box and the grid of every customer,
//! all on the data module's shared TClienti.
class PaginaClienti final : public QWidget
{
    Q_OBJECT

public:
    PaginaClienti(TDM& dm, ui::Dialogs& dialogs, QWidget* parent = nullptr);
    ~PaginaClienti() override;
    PaginaClienti(const PaginaClienti&) = delete;
    PaginaClienti& operator=(const PaginaClienti&) = delete;

    //! The customers grid, whose layout the main window keeps under "dbgridclienti".
    ui::DBGrid* DBGClienti() const { return m_DBGClienti; }
    QLineEdit* ECercaClienti() const { return m_ECercaClienti; }

    //! The page was shown: the search box gets the focus.
    void TabSheet2Show();
    //! The focus left the page: the search box is emptied, which removes the search filter.
    void TabSheet2Exit();

    //! Prints the customer list ("Stampa"); the button does nothing until it is set.
    std::function<void()> stampa;
    //! Opens the edit window; by default TFCliente::Apri, modal. Tests put their own steps here.
    std::function<std::optional<QVariant>(TFCliente::Modo modo, const QVariant& id)> apriScheda;

    void BNuovoClienteClick();
    void BModificaClienteClick();
    void BEliminaClienteClick();
    void ECercaClientiChange(const QString& testo);

private:
    TDM& m_dm;
    ui::Dialogs& m_dialogs;

    QPushButton* m_BNuovoCliente = nullptr;
    QPushButton* m_BModificaCliente = nullptr;
    QPushButton* m_BEliminaCliente = nullptr;
    QPushButton* m_BStampaClienti = nullptr;
    QPushButton* m_BEsportaCsvClienti = nullptr;
    QLineEdit* m_ECercaClienti = nullptr;
    ui::DBGrid* m_DBGClienti = nullptr;
};
