#pragma once

#include <functional>
#include <optional>

#include <QDialog>
#include <QString>
#include <QVariant>

#include "db/Dataset.h"
#include "db/Transaction.h"

#include "masterdata/UCliente.h"

class QLineEdit;
class QPushButton;

class TDM;

namespace ui {
class DBGrid;
class Dialogs;
} // namespace ui

//! The customer list: a modal list with search, opened by the document editor to choose the document's
//! customer; it can also create, change and delete customers. It works on a dataset of its own.
class TFElencoClienti final : public QDialog
{
    Q_OBJECT

public:
    TFElencoClienti(TDM& dm, ui::Dialogs& dialogs, QWidget* parent = nullptr);
    ~TFElencoClienti() override;
    TFElencoClienti(const TFElencoClienti&) = delete;
    TFElencoClienti& operator=(const TFElencoClienti&) = delete;

    //! Shows the list modally and returns the ID of the customer the user selected, or nothing when the
    //! list was closed without a choice (or "Seleziona" was pressed on an empty list).
    static std::optional<QVariant> ScegliCliente(TDM& dm, ui::Dialogs& dialogs, QWidget* parent);

    //! The customer chosen with "Seleziona", once the window has closed.
    const std::optional<QVariant>& clienteScelto() const { return m_scelto; }

    //! Opens the edit window and returns the ID it saved; by default TFCliente::Apri, modal. Tests put
    //! their own steps here.
    std::function<std::optional<QVariant>(TFCliente::Modo modo, const QVariant& id)> apriScheda;

    //! Opens the list's dataset, restores the grid layout and focuses the search box; runs when the
    //! window is first shown.
    void FormShow();
    void BNuovoClick();
    void BModificaClienteClick();
    void BEliminaClick();
    void BSelezionaClick();
    void ECercaClientiChange(const QString& testo);

    //! The customer search of the list and of the main window's page, each on its own dataset: blanks
    //! alone switch the filter off; any other text is looked for, untrimmed and without regard to case,
    //! in the name, the partita IVA and the codice fiscale.
    static void CercaClienti(db::Dataset& clienti, const QString& testo);
    //! Shows the e-mail and web columns of a customer grid as links that open the mail client or the
    //! browser through \a dialogs.
    static void mostraCollegamenti(ui::DBGrid& griglia, ui::Dialogs& dialogs);

    db::Dataset& clienti() { return m_TClienti; }
    ui::DBGrid* griglia() const { return DBGClienti; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int risultato) override;

private:
    void creaControlli();
    void ricarica(const QVariant& id);
    QString fileLayout() const;

    TDM& m_dm;
    ui::Dialogs& m_dialogs;
    db::Transaction m_TSClienti;
    db::Dataset m_TClienti;
    std::optional<QVariant> m_scelto;
    bool m_mostrata = false;
    bool m_chiusa = false;

    QPushButton* BNuovoCliente = nullptr;
    QPushButton* BModificaCliente = nullptr;
    QPushButton* BEliminaCliente = nullptr;
    QPushButton* BSeleziona = nullptr;
    QLineEdit* ECercaClienti = nullptr;
    ui::DBGrid* DBGClienti = nullptr;
};
