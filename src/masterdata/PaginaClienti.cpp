/*
 * Builds the main window's customer page: a bar of command buttons and the customer search group,
 * above a multi-selection grid on the data module's shared TClienti. The buttons and the grid's
 * activation run the BxxxClick methods through ui::guard at the connection, so the methods
 * themselves, called directly, let errors reach their caller. New and Modifica go through the
 * replaceable apriScheda, whose default opens TFCliente modally. The search box filters TClienti
 * through TFElencoClienti::CercaClienti, and TabSheet2Exit empties it, so the filter never
 * outlives a visit to the page.
 */
#include "masterdata/PaginaClienti.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/Controls.h"
#include "ui/CsvExport.h"
#include "ui/DBGrid.h"
#include "ui/Dialogs.h"
#include "ui/Guard.h"

#include "app/UDM.h"

#include "masterdata/Anagrafiche.h"
#include "masterdata/UElencoClienti.h"

PaginaClienti::PaginaClienti(TDM& dm, ui::Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), m_dm(dm), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("PaginaClienti"));
    // window() is read when the action runs, not now, so the owner is whatever top-level window
    // holds the page then; at construction the page may still have no parent. The optional
    // returned by Apri is ignored by every caller in this file.
    apriScheda = [this](TFCliente::Modo modo, const QVariant& id) {
        return TFCliente::Apri(m_dm, m_dialogs, window(), modo, id);
    };

    auto* principale = new QVBoxLayout(this);

    auto* barra = new QHBoxLayout;
    m_BNuovoCliente = ui::commandButton(QStringLiteral("BNuovoCliente"), QStringLiteral("Nuovo"),
                                        QStringLiteral(":/icons/nuovo.svg"), 96);
    m_BModificaCliente = ui::commandButton(QStringLiteral("BModificaCliente"), QStringLiteral("Modifica"),
                                           QStringLiteral(":/icons/modifica.svg"), 96);
    m_BEliminaCliente = ui::commandButton(QStringLiteral("BEliminaCliente"), QStringLiteral("Elimina"),
                                          QStringLiteral(":/icons/elimina.svg"), 96);
    m_BStampaClienti = ui::commandButton(QStringLiteral("BStampaClienti"), QStringLiteral("Stampa"),
                                         QStringLiteral(":/icons/stampa.svg"), 96);
    m_BEsportaCsvClienti = ui::csvExportButton(QStringLiteral("BEsportaCsvClienti"));
    for (QPushButton* b :
         {m_BNuovoCliente, m_BModificaCliente, m_BEliminaCliente, m_BStampaClienti, m_BEsportaCsvClienti})
        barra->addWidget(b);
    // The gap separates the commands from the search group that follows.
    barra->addSpacing(12);

    const Anagrafiche::Ricerca cerca =
        Anagrafiche::ricercaClienti(QStringLiteral("GBCercaClienti"), Anagrafiche::Vista::Pagina);
    m_ECercaClienti = cerca.casella;
    // The group has no parent until this layout, set on the page, takes it; stretch 1 gives it the
    // spare width.
    barra->addWidget(cerca.gruppo, 1);
    principale->addLayout(barra);

    m_DBGClienti = new ui::DBGrid(m_dialogs);
    m_DBGClienti->setObjectName(QStringLiteral("DBGClienti"));
    m_DBGClienti->setCaption(QStringLiteral("Clienti"));
    // Several customers can be selected at once; the edit and delete actions still use only the
    // current row.
    m_DBGClienti->setMultiSelection(true);
    Anagrafiche::colonneClienti(*m_DBGClienti, m_dm.TClienti, Anagrafiche::Vista::Pagina);
    TFElencoClienti::mostraCollegamenti(*m_DBGClienti, m_dialogs);
    principale->addWidget(m_DBGClienti, 1);

    // Tab from the search box lands on the grid.
    setTabOrder(m_ECercaClienti, m_DBGClienti);

    // The guard is here, not inside BNuovoClienteClick, so tests that call the method see its
    // exceptions.
    connect(m_BNuovoCliente, &QPushButton::clicked, this,
            [this] { ui::guard(m_dialogs, [this] { BNuovoClienteClick(); }); });
    connect(m_BModificaCliente, &QPushButton::clicked, this,
            [this] { ui::guard(m_dialogs, [this] { BModificaClienteClick(); }); });
    connect(m_BEliminaCliente, &QPushButton::clicked, this,
            [this] { ui::guard(m_dialogs, [this] { BEliminaClienteClick(); }); });
    connect(m_BStampaClienti, &QPushButton::clicked, this, [this] {
        if (stampa)
            ui::guard(m_dialogs, stampa);
    });
    connect(m_BEsportaCsvClienti, &QPushButton::clicked, this,
            [this] { ui::exportCsv(*m_DBGClienti, m_dialogs, QStringLiteral("Clienti.csv")); });
    // Enter or a double click on a row edits that customer.
    connect(m_DBGClienti, &QAbstractItemView::activated, this,
            [this] { ui::guard(m_dialogs, [this] { BModificaClienteClick(); }); });
    connect(m_ECercaClienti, &QLineEdit::textChanged, this,
            [this](const QString& testo) { ui::guard(m_dialogs, [&] { ECercaClientiChange(testo); }); });
}

PaginaClienti::~PaginaClienti() = default;

void PaginaClienti::TabSheet2Show()
{
    m_ECercaClienti->setFocus();
}

void PaginaClienti::TabSheet2Exit()
{
    // clear() emits textChanged with an empty text when the box had text, which runs
    // ECercaClientiChange and drops the filter.
    m_ECercaClienti->clear();
}

void PaginaClienti::ECercaClientiChange(const QString& testo)
{
    TFElencoClienti::CercaClienti(m_dm.TClienti, testo);
}

// None of the actions reloads the shared dataset: the edit window works on that very dataset.

void PaginaClienti::BNuovoClienteClick()
{
    if (apriScheda)
        apriScheda(TFCliente::Modo::Nuovo, QVariant());
}

void PaginaClienti::BModificaClienteClick()
{
    // With no rows there is nothing to edit.
    if (m_dm.TClienti.isEmpty())
        return;
    if (apriScheda)
        apriScheda(TFCliente::Modo::Modifica, m_dm.TClienti.value(QStringLiteral("ID")));
}

void PaginaClienti::BEliminaClienteClick()
{
    db::Dataset& clienti = m_dm.TClienti;
    // Same check as Modifica: with no rows nothing is deleted.
    if (clienti.isEmpty())
        return;
    // The question names the customer by RAGIONE_SOCIALE.
    const QString domanda = QStringLiteral("Eliminare il cliente \"") +
                            clienti.value(QStringLiteral("RAGIONE_SOCIALE")).toString() +
                            QStringLiteral("\"?");
    // Only Yes removes; any other answer leaves the row.
    if (m_dialogs.ask(domanda) == ui::Dialogs::Answer::Yes)
        clienti.remove();
}
