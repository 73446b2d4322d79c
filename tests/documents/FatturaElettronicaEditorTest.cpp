// The electronic invoice in the document editor: the nature of an operation without VAT, the virtual stamp
// duty with its default, and "Esporta XML", which saves the document before exporting what is stored.
#include <algorithm>

#include <gtest/gtest.h>

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "ui/DBGrid.h"

#include "app/TipiDocumento.h"

#include "documents/EditorFattura.h"

namespace {

//! A sender the electronic invoice accepts; cash payments by default.
const QString kMittente = QStringLiteral(
    "RAGIONE_SOCIALE = 'Studio Bianchi', INDIRIZZO = 'Via Roma 1', CAP = '20121', CITTA = 'Milano', "
    "PROVINCIA = 'MI', PIVA = '01234567890', CFISCALE = '01234567890', REGIME_FISCALE = 'RF01', "
    "TIPO_RITENUTA = 'RT01', CAUSALE_PAGAMENTO = 'A', MODPAGAMENTO = 'Contanti', IVAPREDEFINITA = '22', "
    "RIVALSAESENTEIVA = 0");

// Accessible Name of a widget, or an empty string when Qt has no interface for it.
QString nomeAccessibile(QWidget* w)
{
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    return a ? a->text(QAccessible::Name) : QString();
}

//! The XML files of a folder.
QStringList fileXml(const QTemporaryDir& cartella)
{
    // Only files matching *.xml, sorted by name. Their count tells how many exports wrote a file.
    return QDir(cartella.path()).entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
}

// Before each test the sender settings come from kMittente, every customer gets a recipient code,
// and a temporary folder is made to receive exports.
class FatturaElettronicaEditor : public EditorFattura
{
protected:
    void SetUp() override
    {
        EditorFattura::SetUp();
        // impostazioni takes a list of column assignments, as kMittente and the RIVALSAESENTEIVA
        // texts below show. The test fails at once if the settings cannot be stored.
        ASSERT_TRUE(impostazioni(kMittente));
        ASSERT_TRUE(esegui(QStringLiteral("UPDATE TCLIENTI SET CODICE_DESTINATARIO = 'ABC1234'")));
        // Exports are written into this folder, so it must exist before any test runs.
        ASSERT_TRUE(m_cartella.isValid());
    }

    QComboBox* iva() { return controllo<QComboBox>("CBImpostaPerc"); }
    QComboBox* natura() { return controllo<QComboBox>("CBNatura"); }
    QCheckBox* bollo() { return controllo<QCheckBox>("CBBolloVirtuale"); }
    // Reads the value held by the editor's document in memory, not the database; letto reads what
    // was stored.
    QVariant campo(const char* nome) { return editor().documento().value(QString::fromLatin1(nome)); }

    //! Picks a VAT rate from the list of the VAT box.
    void scegliIva(const QString& voce)
    {
        QComboBox* box = iva();
        ASSERT_NE(box, nullptr);
        // setCurrentIndex does not emit textActivated, so the signal is emitted by hand. That is
        // what makes the editor store the rate, checked right after.
        box->setCurrentIndex(box->findText(voce));
        box->textActivated(voce);
        ASSERT_EQ(campo("IMPOSTAPERC").toString(), voce);
    }

    //! Types the beginning of an entry into the closed nature list, as a keyboard user picks it.
    void scegliNatura(const QString& codice)
    {
        // The nature list is not editable, so the typed characters drive QComboBox's keyboard
        // search, which selects the entry that begins with them.
        ASSERT_NE(natura(), nullptr);
        ASSERT_TRUE(natura()->isEnabled());
        natura()->setFocus();
        QTest::keyClicks(natura(), codice);
    }

    //! A new invoice without VAT for Rossi with one line of \a prezzo, recalculated.
    void nuovaEsente(double prezzo, int tipo = TipiDocumento::Fattura)
    {
        apri(tipo);
        scegliCliente(QStringLiteral("Rossi Srl"));
        scegliIva(QStringLiteral("Esente"));
        aggiungiArticolo(prezzo);
        // Recalculating last makes the totals match the new line before the test reads them.
        clic("BRicalcola");
    }

    void esportaInCartella()
    {
        // The folder is queued before the click so that the export's folder question gets it as
        // its answer.
        dialogs().queueFile(m_cartella.path());
        clic("BEsportaXml");
    }

    QTemporaryDir m_cartella;
};

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Nature

TEST_F(FatturaElettronicaEditor, NatureIsOfferedWhileTheDocumentOrItsRivalsaHasNoVat)
{
    // Nature is expected only when the document is exempt, or when a Rivalsa is ticked while the
    // settings make the Rivalsa exempt from VAT. The settings flag on its own is not enough.
    const struct
    {
        const char* nome;
        bool rivalsaEsenteIva;
        const char* iva;
        bool rivalsa;
        bool offerta;
    } casi[] = {
        {"taxed document", false, "22", false, false},
        {"exempt document", false, "Esente", false, true},
        {"taxed document with a taxed Rivalsa", false, "22", true, false},
        {"taxed document with a Rivalsa exempt from VAT", true, "22", true, true},
        {"Rivalsa exempt from VAT in the settings but not on the document", true, "22", false, false},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        // Settings are written before opening, so each document reads the flag of its own case.
        ASSERT_TRUE(impostazioni(QStringLiteral("RIVALSAESENTEIVA = %1").arg(c.rivalsaEsenteIva ? 1 : 0)));
        apri(TipiDocumento::Fattura);
        ASSERT_NE(natura(), nullptr);
        EXPECT_FALSE(natura()->isEnabled()) << "a new document is taxed";
        scegliIva(QString::fromLatin1(c.iva));
        if (c.rivalsa)
            controllo<QCheckBox>("CBRivalsa")->click();
        EXPECT_EQ(natura()->isEnabled(), c.offerta);
    }
}

TEST_F(FatturaElettronicaEditor, NatureListShowsCodeAndDescriptionStoresTheCodeAndIsNamedByItsCaption)
{
    nuovaEsente(100);
    ASSERT_NE(natura(), nullptr);
    EXPECT_FALSE(natura()->isEditable());
    EXPECT_EQ(nomeAccessibile(natura()), QStringLiteral("Natura IVA"));
    const QStringList elenco = voci(*natura());
    // For each code, some entry must start with the code followed by a dash.
    for (const char* codice : {"N1", "N2.1", "N2.2", "N3.1", "N3.6", "N4", "N5", "N6.3", "N7"}) {
        const QString inizio = QString::fromLatin1(codice) + QStringLiteral(" - ");
        const auto voce = std::find_if(elenco.cbegin(), elenco.cend(),
                                       [&](const QString& v) { return v.startsWith(inizio); });
        ASSERT_NE(voce, elenco.cend()) << codice;
        // A size more than three characters past the dash means at least four characters of
        // description.
        EXPECT_GT(voce->size(), inizio.size() + 3) << "a description follows the code " << codice;
    }

    // Only the code is stored, while the box shows the code with its description.
    scegliNatura(QStringLiteral("N2.2"));
    EXPECT_EQ(natura()->currentText(), QStringLiteral("N2.2 - Non soggette - altri casi"));
    EXPECT_EQ(campo("NATURA").toString(), QStringLiteral("N2.2"));
    clic("BSalva");
    EXPECT_EQ(letto(QStringLiteral("SELECT NATURA FROM TFATTURE")).toString(), QStringLiteral("N2.2"));

    // Opened again, the list shows the stored code with its description.
    const QString chiave = rnd();
    editor().close();
    apri(TipiDocumento::Fattura, chiave);
    EXPECT_TRUE(natura()->isEnabled());
    EXPECT_EQ(natura()->currentText(), QStringLiteral("N2.2 - Non soggette - altri casi"));
}

TEST_F(FatturaElettronicaEditor, NatureLeavesTheRowWhenItIsNoLongerNeeded)
{
    // Each way a nature stops being needed: the VAT taxed again, the exempt Rivalsa taken off.
    const struct
    {
        const char* nome;
        bool rivalsaEsenteIva;
        const char* ivaIniziale;
        bool rivalsa;
    } casi[] = {
        {"the VAT is no longer exempt", false, "Esente", false},
        {"the Rivalsa exempt from VAT is unticked", true, "22", true},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        ASSERT_TRUE(impostazioni(QStringLiteral("RIVALSAESENTEIVA = %1").arg(c.rivalsaEsenteIva ? 1 : 0)));
        apri(TipiDocumento::Fattura);
        scegliCliente(QStringLiteral("Rossi Srl"));
        aggiungiArticolo();
        scegliIva(QString::fromLatin1(c.ivaIniziale));
        auto* rivalsa = controllo<QCheckBox>("CBRivalsa");
        if (c.rivalsa)
            rivalsa->click();
        scegliNatura(QStringLiteral("N4"));
        ASSERT_EQ(campo("NATURA").toString(), QStringLiteral("N4"));

        // The other route takes the need away: the exempt Rivalsa is unticked, or the VAT goes
        // back to 22. The box must become disabled and empty.
        if (c.rivalsa)
            rivalsa->click();
        else
            scegliIva(QStringLiteral("22"));
        EXPECT_FALSE(natura()->isEnabled());
        EXPECT_EQ(natura()->currentText(), QString());
        clic("BSalva");
        // COALESCE maps NULL to '', so the check passes whether the cleared nature is stored as
        // NULL or as an empty text.
        EXPECT_EQ(
            letto(QStringLiteral("SELECT COALESCE(NATURA, '') FROM TFATTURE WHERE RND = '%1'").arg(rnd()))
                .toString(),
            QString());
        editor().close();
    }
}

// ---------------------------------------------------------------------------------------------------------
// Stamp duty

TEST_F(FatturaElettronicaEditor, StampDutyIsTickedForAnExemptDocumentAboveTheThreshold)
{
    // 77.47 stays unticked and 77.48 is ticked, so duty is due only strictly above 77.47. A taxed
    // document never owes it, and the negative credit note does, so the sign of the total does not
    // matter.
    const struct
    {
        const char* nome;
        int tipo;
        const char* iva;
        double prezzo;
        bool bollo;
    } casi[] = {
        {"exempt, exactly the threshold", TipiDocumento::Fattura, "Esente", 77.47, false},
        {"exempt, a cent above", TipiDocumento::Fattura, "Esente", 77.48, true},
        {"taxed, well above", TipiDocumento::Fattura, "22", 1000, false},
        {"exempt credit note, whose total is negative", TipiDocumento::NotaCredito, "Esente", 100, true},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        apri(c.tipo);
        ASSERT_NE(bollo(), nullptr);
        // A new document always starts without stamp duty; the save sets the default from the
        // totals.
        EXPECT_FALSE(bollo()->isChecked());
        scegliCliente(QStringLiteral("Rossi Srl"));
        scegliIva(QString::fromLatin1(c.iva));
        aggiungiArticolo(c.prezzo);
        clic("BSalva");
        EXPECT_EQ(bollo()->isChecked(), c.bollo);
        EXPECT_EQ(letto(QStringLiteral("SELECT BOLLOCK FROM TFATTURE WHERE RND = '%1'").arg(rnd())).toInt(),
                  c.bollo ? 1 : 0);
        editor().close();
    }
}

TEST_F(FatturaElettronicaEditor, StampDutyFollowsTheTotalsUntilTheUserChoosesIt)
{
    nuovaEsente(50);
    ASSERT_NE(bollo(), nullptr);
    EXPECT_FALSE(bollo()->isChecked());
    // Two lines of 50 make a total of 100, above the threshold, so the recalculation ticks the
    // box.
    aggiungiArticolo(50);
    clic("BRicalcola");
    EXPECT_TRUE(bollo()->isChecked()) << "the total went above the threshold";

    // Cleared through the accessibility bus, as a click would: the default no longer decides.
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(bollo());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->actionInterface(), nullptr);
    // Clearing the box through the bus counts as the user's own choice. From then on the totals no
    // longer tick it, even after another 50 is added and the document saved.
    a->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_FALSE(bollo()->isChecked());
    EXPECT_EQ(campo("BOLLOCK").toInt(), 0);
    aggiungiArticolo(50);
    clic("BSalva");
    EXPECT_FALSE(bollo()->isChecked());
    EXPECT_EQ(letto(QStringLiteral("SELECT BOLLOCK FROM TFATTURE")).toInt(), 0);

    // The stored choice differs from the default, so the next session keeps it as well.
    const QString chiave = rnd();
    editor().close();
    apri(TipiDocumento::Fattura, chiave);
    // In the reopened document, adding another line and saving still leaves the box unticked.
    aggiungiArticolo(50);
    clic("BSalva");
    EXPECT_FALSE(bollo()->isChecked());
    EXPECT_EQ(letto(QStringLiteral("SELECT BOLLOCK FROM TFATTURE")).toInt(), 0);
}

TEST_F(FatturaElettronicaEditor, StoredStampDutyThatMatchesTheDefaultKeepsFollowingTheTotals)
{
    // An exempt line of 100 saved ticks the box by default. The stored 1 is exactly what the
    // default would give.
    nuovaEsente(100);
    clic("BSalva");
    ASSERT_TRUE(bollo()->isChecked());
    const QString chiave = rnd();
    editor().close();

    apri(TipiDocumento::Fattura, chiave);
    ASSERT_TRUE(bollo()->isChecked());
    // After reopening, the stored value matches the default, so the box keeps following the
    // totals: switching the VAT to 22 unticks it.
    scegliIva(QStringLiteral("22"));
    EXPECT_FALSE(bollo()->isChecked()) << "a taxed document owes no stamp duty";
    clic("BSalva");
    EXPECT_EQ(letto(QStringLiteral("SELECT BOLLOCK FROM TFATTURE")).toInt(), 0);
}

// ---------------------------------------------------------------------------------------------------------
// Esporta XML

TEST_F(FatturaElettronicaEditor, EsportaXmlIsShownForInvoicesAndCreditNotesOnly)
{
    // Every document type shows the same button. It is visible only for invoices and credit notes.
    for (int tipo = 0; tipo < TipiDocumento::kNumeroTipi; ++tipo) {
        SCOPED_TRACE(tipo);
        apri(tipo);
        QPushButton* esporta = pulsante("BEsportaXml");
        ASSERT_NE(esporta, nullptr);
        EXPECT_EQ(esporta->isVisible(), tipo == TipiDocumento::Fattura || tipo == TipiDocumento::NotaCredito);
        EXPECT_EQ(esporta->text(), QStringLiteral("Esporta XML"));
    }
}

TEST_F(FatturaElettronicaEditor, EsportaXmlSavesTheDocumentFirstAndWritesItsFile)
{
    // The document starts modified and not yet stored, so any row found after the export was
    // written by the export's own save.
    nuovaFatturaCompleta();
    ASSERT_TRUE(modificato());
    ASSERT_EQ(conta(QStringLiteral("TFATTURE")), 0);

    esportaInCartella();

    EXPECT_FALSE(modificato());
    EXPECT_EQ(conta(QStringLiteral("TFATTURE")), 1);
    const QStringList file = fileXml(m_cartella);
    // A single file is written. Its name is IT, followed by the PIVA set in kMittente and by
    // 00001.
    ASSERT_EQ(file, QStringList{QStringLiteral("IT01234567890_00001.xml")});
    QFile xml(QDir(m_cartella.path()).filePath(file.first()));
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    const QString numero = QString::number(campo("NUMERO").toInt());
    // The XML carries the number the document was given when it was saved.
    EXPECT_TRUE(xml.readAll().contains(("<Numero>" + numero + "</Numero>").toUtf8()));
    ASSERT_FALSE(dialogs().shown().isEmpty());
    EXPECT_TRUE(dialogs().shown().last().startsWith(QStringLiteral("Fattura elettronica salvata in ")))
        << dialogs().shown().last().toStdString();

    // A second export proposes the folder chosen last.
    esportaInCartella();
    EXPECT_EQ(fileXml(m_cartella).size(), 2);
    // One folder is proposed per export, and the second proposal is the folder chosen the first
    // time.
    ASSERT_EQ(dialogs().proposedFolders().size(), 2);
    EXPECT_EQ(dialogs().proposedFolders().last(), m_cartella.path());
}

TEST_F(FatturaElettronicaEditor, EsportaXmlCommitsAQuantityStillBeingTyped)
{
    nuovaFatturaCompleta();
    clic("BSalva");
    // The quantity is still in the cell's editor when the button is pressed without taking the focus.
    ASSERT_NE(digitaCella(0, 2, QStringLiteral("3")), nullptr);
    dialogs().queueFile(m_cartella.path());
    // click() leaves the focus in the cell, so the open editor is committed only by the export
    // itself.
    pulsante("BEsportaXml")->click();

    // Both the stored QTA and the XML total must reflect the quantity 3 typed in the cell.
    EXPECT_DOUBLE_EQ(letto(QStringLiteral("SELECT QTA FROM TDETTFATTURE")).toDouble(), 3.0);
    const QStringList file = fileXml(m_cartella);
    ASSERT_EQ(file.size(), 1);
    QFile xml(QDir(m_cartella.path()).filePath(file.first()));
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    EXPECT_TRUE(xml.readAll().contains("<ImportoTotaleDocumento>366.00</ImportoTotaleDocumento>"));
}

TEST_F(FatturaElettronicaEditor, ARefusedSaveAsksForNoFolder)
{
    apri(TipiDocumento::Fattura);
    aggiungiArticolo();
    // With no customer the save is refused with MsgIntestatario, and the export stops before
    // asking for a folder.
    clic("BEsportaXml");
    EXPECT_EQ(dialogs().shown(), QStringList{MsgIntestatario});
    EXPECT_TRUE(dialogs().proposedFolders().isEmpty());
    EXPECT_EQ(conta(QStringLiteral("TFATTURE")), 0);
    dialogs().queueAnswer(Answer::No);
    editor().close();
}

TEST_F(FatturaElettronicaEditor, ARefusedExportShowsWhyAndWritesNoFile)
{
    // A customer with neither VAT number nor tax code: the save succeeds, but the export refuses.
    ASSERT_TRUE(esegui(QStringLiteral("INSERT INTO TCLIENTI (RAGIONE_SOCIALE, INDIRIZZO, CITTA, CAP) "
                                      "VALUES ('Privato senza codici', 'Via Po 2', 'Torino', '10121')")));
    apri(TipiDocumento::Fattura);
    scegliCliente(QStringLiteral("Privato senza codici"));
    aggiungiArticolo();

    esportaInCartella();

    EXPECT_EQ(conta(QStringLiteral("TFATTURE")), 1) << "the document is saved all the same";
    EXPECT_TRUE(fileXml(m_cartella).isEmpty());
    ASSERT_FALSE(dialogs().shown().isEmpty());
    EXPECT_EQ(dialogs().shown().last(),
              QStringLiteral("Il cliente non ha né partita IVA né codice fiscale: indicarne almeno uno nella "
                             "scheda del cliente e sceglierlo di nuovo nel documento."));
    // The refusal is shown to the user as a message, not logged as an error, and no file is
    // written.
    EXPECT_TRUE(dialogs().errors().isEmpty());
}
