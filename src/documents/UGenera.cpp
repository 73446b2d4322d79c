/*
 * Turns a stored document into a new invoice. The caller passes the source key and the suffix list
 * to preparaGenera, which proposes the next free number for today and the chosen series. "Genera"
 * then runs the checks in Genera and, if they pass, copia copies the document row and its lines
 * under a new key inside one transaction. The new key is kept in m_rndGenerato, which is cleared
 * on each preparation, so it is empty unless the last run succeeded. The combo box, the date and
 * the number field all feed the same series that the checks and the copy use.
 */
#include "documents/UGenera.h"

#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "db/DbError.h"
#include "db/Query.h"
#include "db/SqlLiteral.h"
#include "db/Transaction.h"
#include "ui/Controls.h"
#include "ui/DateEdit.h"
#include "ui/Dialogs.h"
#include "ui/Guard.h"
#include "ui/NumberText.h"
#include "ui/WindowKeys.h"

#include "app/TipiDocumento.h"
#include "app/UDM.h"

#include "documents/Numerazione.h"
#include "documents/NuovoRnd.h"

namespace {

// The copy of the source row: the number enters the text as a bare integer, every other value as a
// quoted literal.
QString sqlCopiaDocumento(const QString& nuovoRnd, int numero, const QString& suffisso, const QDate& data,
                          const QString& rndOrigine)
{
    // The Enasarco columns travel with the amounts: IMPORTO already has the Enasarco deducted, and the
    // next save of the invoice would otherwise drop it.
    return QStringLiteral(
               "INSERT INTO TFATTURE (RND,ID_CLIENTE,NUMERO,SUFFISSO,DATA,RAGIONE_SOCIALE,INDIRIZZO,"
               "CITTA,PROVINCIA,CAP,PIVA,CFISCALE,NOTE,BANCA,MOD_PAGAMENTO,IMPONIBILE,IMPOSTAPERC,"
               "IMPOSTA,IMPORTO,SALDATO,RIVALSACK,RIVALSAVATOT,RIVALSAPERC,SPESEANTICIPATECK,"
               "SPESEANTICIPATE,RITENUTAACCCK,RITENUTAACCPERC,RITENUTAACCSUL,RITENUTATOTALE,"
               "LEGGEESENZIONE,IMPORTOTOTALE,TRATTENUTACK,TRATTENUTPERC,TRATTENUTASUL,"
               "TRATTENUTATOTALE,TIPODOC) SELECT ") +
           db::SqlLiteral::quote(nuovoRnd) + QStringLiteral(",ID_CLIENTE,") + QString::number(numero) +
           QLatin1Char(',') + db::SqlLiteral::quote(suffisso) + QStringLiteral(", ") +
           db::SqlLiteral::date(data) +
           QStringLiteral(
               ",RAGIONE_SOCIALE,INDIRIZZO,CITTA,PROVINCIA,CAP,PIVA,CFISCALE,NOTE,BANCA,MOD_PAGAMENTO,"
               "IMPONIBILE,IMPOSTAPERC,IMPOSTA,IMPORTO,SALDATO,RIVALSACK,RIVALSAVATOT,RIVALSAPERC,"
               "SPESEANTICIPATECK,SPESEANTICIPATE,RITENUTAACCCK,RITENUTAACCPERC,RITENUTAACCSUL,"
               "RITENUTATOTALE,LEGGEESENZIONE,IMPORTOTOTALE,TRATTENUTACK,TRATTENUTPERC,"
               "TRATTENUTASUL,TRATTENUTATOTALE,0 FROM TFATTURE WHERE TFATTURE.RND = ") +
           db::SqlLiteral::quote(rndOrigine);
}

// Copies every line of the source to the new key, keeping the article, code, description, both
// prices and the quantity. A source with no lines inserts nothing, and that is not an error.
QString sqlCopiaRighe(const QString& nuovoRnd, const QString& rndOrigine)
{
    // The document copy writes the literal 0 into TIPODOC instead of copying it, while the lines
    // have no kind column and copy as they are.
    return QStringLiteral("INSERT INTO TDETTFATTURE (ID_ARTICOLO,RND_FATTURA,CODICE,DESCRIZIONE,IMPORTO,"
                          "IMPORTO_NETTO,QTA) SELECT ID_ARTICOLO,") +
           db::SqlLiteral::quote(nuovoRnd) +
           QStringLiteral(",CODICE,DESCRIZIONE,IMPORTO,IMPORTO_NETTO,QTA FROM TDETTFATTURE WHERE "
                          "TDETTFATTURE.RND_FATTURA = ") +
           db::SqlLiteral::quote(rndOrigine);
}

} // namespace

TFGenera::TFGenera(TDM& dm, ui::Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("FGenera"));
    setModal(true);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    creaControlli();
    setFixedSize(298, 96);
}

TFGenera::~TFGenera() = default;

void TFGenera::creaControlli()
{
    EData = new ui::DateEdit;
    EData->setObjectName(QStringLiteral("EData"));
    EData->setAlwaysDate(true);
    EData->setCalendarPopup(true);
    EData->setFixedWidth(110);
    ENumero = new QLineEdit;
    ENumero->setObjectName(QStringLiteral("ENumero"));
    ENumero->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ENumero->setFixedWidth(70);
    CBSuffisso = new QComboBox;
    CBSuffisso->setObjectName(QStringLiteral("CBSuffisso"));
    CBSuffisso->setEditable(false);
    CBSuffisso->setMinimumWidth(70);
    ui::nameControl(CBSuffisso, QStringLiteral("Suffisso"));

    // Captions above their boxes, the suffix beside the number it belongs to.
    auto* campi = new QGridLayout;
    campi->setHorizontalSpacing(6);
    campi->setVerticalSpacing(2);
    campi->addWidget(ui::captionLabel(QStringLiteral("Data"), EData), 0, 0);
    campi->addWidget(ui::captionLabel(QStringLiteral("Numero"), ENumero), 0, 1);
    campi->addWidget(EData, 1, 0);
    campi->addWidget(ENumero, 1, 1);
    campi->addWidget(CBSuffisso, 1, 2);
    campi->setColumnStretch(2, 1);

    BAnnulla = ui::commandButton(QStringLiteral("BAnnulla"), QStringLiteral("Annulla"), QString(), 80);
    BGenera = ui::commandButton(QStringLiteral("BGenera"), QStringLiteral("Genera"), QString(), 80);
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addStretch(1);
    pulsanti->addWidget(BAnnulla);
    pulsanti->addWidget(BGenera);

    auto* principale = new QVBoxLayout(this);
    principale->setContentsMargins(8, 6, 8, 8);
    principale->setSpacing(6);
    principale->addLayout(campi);
    principale->addStretch(1);
    principale->addLayout(pulsanti);

    // The tab order runs through the fields in reading order and ends on the two commands, with
    // "Genera" last.
    setTabOrder(EData, ENumero);
    setTabOrder(ENumero, CBSuffisso);
    setTabOrder(CBSuffisso, BAnnulla);
    setTabOrder(BAnnulla, BGenera);

    // Any change of the selection, by mouse, keys or a screen reader, proposes the number of its series.
    connect(CBSuffisso, &QComboBox::currentIndexChanged, this,
            [this] { ui::guard(m_dialogs, [this] { CBSuffissoChange(); }); });
    connect(BAnnulla, &QPushButton::clicked, this, &QDialog::reject);
    connect(BGenera, &QPushButton::clicked, this, &TFGenera::BGeneraClick);
}

// Must run before the window is shown. It resets the origin, clears the previous result, fills the
// suffixes, proposes a number and puts the focus on it.
void TFGenera::preparaGenera(const QString& rndOrigine, const QStringList& suffissi)
{
    m_RndOrigine = rndOrigine;
    m_rndGenerato.clear();
    setWindowTitle(QStringLiteral("Genera ") + m_dm.NomeFattura);
    EData->setDate(QDate::currentDate());
    {
        const QSignalBlocker silenzio(CBSuffisso);
        CBSuffisso->clear();
        CBSuffisso->addItems(suffissi);
        // If the default suffix from the options is not in the list, findText returns -1 and no
        // item is selected. suffissoScelto then reports an empty suffix.
        CBSuffisso->setCurrentIndex(CBSuffisso->findText(
            m_dm.TOpzioni.value(QStringLiteral("SUFFISSINUM")).toString(), Qt::MatchExactly));
    }
    proponiNumero();
    ENumero->setFocus();
}

QString TFGenera::suffissoScelto() const
{
    // With nothing selected the box shows no suffix, and the empty suffix is a series of its own.
    return CBSuffisso->currentText();
}

// Numbers are counted per date, suffix and invoice kind. For example, changing the suffix and then
// the date proposes the next number of that new series.
void TFGenera::proponiNumero()
{
    ENumero->setText(QString::number(
        ProssimoNumero(m_dm.TSDatabase, EData->date(), suffissoScelto(), TipiDocumento::Fattura)));
}

void TFGenera::CBSuffissoChange()
{
    // The picker always holds a day, but one being typed is only taken when it is complete.
    if (!EData->date().isValid())
        return;
    proponiNumero();
}

void TFGenera::BGeneraClick()
{
    ui::guard(m_dialogs, [this] {
        // A button pressed without taking the focus (a screen reader) still sees the date being typed.
        if (!ui::commitTypedValue(this))
            return;
        if (Genera())
            accept();
    });
}

std::optional<int> TFGenera::numeroDigitato()
{
    // The number enters the copy statement as a bare integer, so nothing but a whole number may reach it.
    bool intero = false;
    // The text is trimmed and read in base 10, so " 12 " gives 12. "12a", a decimal or a value out
    // of int range leaves intero false.
    const int numero = ENumero->text().trimmed().toInt(&intero, 10);
    if (intero)
        return numero;
    m_dialogs.error(ui::notANumberMessage(ENumero->text()));
    ENumero->setFocus();
    return std::nullopt;
}

bool TFGenera::Genera()
{
    // An empty field is checked first so it gets its own notice rather than the not-a-number
    // error.
    if (ENumero->text().trimmed().isEmpty()) {
        m_dialogs.info(QStringLiteral("Attenzione, non è stato specificato il \"numero del documento\"."));
        ENumero->setFocus();
        return false;
    }
    const std::optional<int> numero = numeroDigitato();
    if (!numero)
        return false;
    const QDate data = EData->date();
    if (!data.isValid()) {
        m_dialogs.error(QStringLiteral("'%1' non è una data valida.").arg(EData->maskedText()));
        EData->setFocus();
        return false;
    }
    // The suffix shown decides the series of the checks and of the stored invoice alike.
    const QString suffisso = suffissoScelto();

    // This check runs before the progression check. Answering "Sì" replaces the field with the
    // next free number but still returns false, so the user sees the new number and presses
    // "Genera" again. Any other answer leaves the field as typed.
    if (!NumeroDisponibile(m_dm.TSDatabase, *numero, data, suffisso, TipiDocumento::Fattura)) {
        const auto risposta = m_dialogs.ask(QStringLiteral(
            "Attenzione, Il numero documento è già stato ulizzato! Generare un nuovo numero?"));
        if (risposta == ui::Dialogs::Answer::Yes)
            ENumero->setText(
                QString::number(ProssimoNumero(m_dm.TSDatabase, data, suffisso, TipiDocumento::Fattura)));
        return false;
    }
    // Even a free number is refused if, with this date, it breaks the series order that
    // VerificaProgressione checks.
    if (!VerificaProgressione(m_dm.TSDatabase, *numero, data, suffisso, TipiDocumento::Fattura)) {
        m_dialogs.info(
            QStringLiteral("Attenzione, impossibile assegnare il numero e la data al documento, le "
                           "regole di progressione non sono corrette."));
        ENumero->setFocus();
        return false;
    }

    // copia may throw db::DbError. In that case the success message is not shown and m_rndGenerato
    // keeps its empty value from preparaGenera.
    m_rndGenerato = copia(*numero, data, suffisso);
    m_dialogs.info(QStringLiteral("Documento creato correttamente."));
    return true;
}

// Both inserts and the new key use the same transaction, and guardia.commit is reached only after
// both statements have run.
QString TFGenera::copia(int numero, const QDate& data, const QString& suffisso)
{
    db::Transaction transazione(m_dm.Database);
    db::TransactionGuard guardia(transazione);
    const QString chiave = NuovoRnd(transazione);
    // Zero rows inserted means the source key matched no row, for example because the document was
    // deleted after the window opened. The error is thrown before any line is copied.
    if (db::Query::execute(transazione, sqlCopiaDocumento(chiave, numero, suffisso, data, m_RndOrigine)) == 0)
        throw db::DbError(QStringLiteral("Il documento da copiare non esiste più."));
    // The row count is not checked here, because a document without lines still gives a valid
    // invoice.
    db::Query::execute(transazione, sqlCopiaRighe(chiave, m_RndOrigine));
    guardia.commit();
    return chiave;
}
