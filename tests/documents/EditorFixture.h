#pragma once

#include <memory>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QString>
#include <QVariant>
#include <QWidget>

#include "db/DbError.h"
#include "db/Query.h"
#include "db/Script.h"
#include "db/Transaction.h"

#include "app/UDM.h"

#include "documents/StatoEditore.h"
#include "documents/UFattura.h"

#include "support/ScriptedDialogs.h"
#include "support/SqlDiretto.h"
#include "support/TempProgramFolder.h"

//! The document editor on a fresh program folder: helpers that store customers, articles, suffixes and
//! documents in committed transactions, open the editor for a new or an existing document, and read back
//! what the database holds through a transaction of its own.
class EditorFixture : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The program hides the editor before destroying it; destroying a shown editor lets its boxes
        // write into datasets that are already gone.
        if (m_editor)
            m_editor->hide();
        m_editor.reset();
        EXPECT_TRUE(m_dialogs.allAnswersUsed()) << "a queued answer was never asked for";
    }

    TDM& dm() { return *m_dm; }
    ScriptedDialogs& dialogs() { return m_dialogs; }

    testing::AssertionResult esegui(const QString& sql) { return SqlDiretto::esegui(dm().Database, sql); }

    QVariant letto(const QString& sql) { return SqlDiretto::leggi(dm().Database, sql); }

    int conta(const QString& tabellaEFiltro)
    {
        return letto(QStringLiteral("SELECT COUNT(*) FROM ") + tabellaEFiltro).toInt();
    }

    testing::AssertionResult impostazioni(const QString& assegnazioni)
    {
        return SqlDiretto::impostazioni(dm(), assegnazioni);
    }

    int cliente(const QString& ragioneSociale, const QString& citta = QStringLiteral("Roma"))
    {
        EXPECT_TRUE(
            esegui(QStringLiteral("INSERT INTO TCLIENTI (RAGIONE_SOCIALE, INDIRIZZO, CITTA, PROVINCIA, CAP, "
                                  "PIVA, CFISCALE) VALUES ('%1', 'Via Roma 1', '%2', 'RM', '00100', "
                                  "'01234567890', 'RSSMRA70A01H501U')")
                       .arg(ragioneSociale, citta)));
        return letto(QStringLiteral("SELECT MAX(ID) FROM TCLIENTI")).toInt();
    }

    int articolo(const QString& codice, const QString& descrizione, double prezzo)
    {
        EXPECT_TRUE(esegui(QStringLiteral("INSERT INTO TARTICOLI (CODICE, DESCRIZIONE, IVA, PREZZO) "
                                          "VALUES ('%1', '%2', 22, %3)")
                               .arg(codice, descrizione, QString::number(prezzo, 'f', 4))));
        return letto(QStringLiteral("SELECT MAX(ID) FROM TARTICOLI")).toInt();
    }

    //! Stores a document with one line of \a importo; returns its key.
    QString documento(int numero, const QDate& data, int tipo = 0, const QString& suffisso = QString(),
                      const QString& pagamento = QStringLiteral("Contanti"), double importo = 10)
    {
        const QString rnd = QStringLiteral("9000%1").arg(++m_documenti);
        EXPECT_TRUE(esegui(
            QStringLiteral(
                "INSERT INTO TFATTURE (RND, NUMERO, SUFFISSO, DATA, TIPODOC, ID_CLIENTE, RAGIONE_SOCIALE, "
                "MOD_PAGAMENTO, IMPOSTAPERC, SALDATO, RIVALSACK, RITENUTAACCCK, TRATTENUTACK, "
                "SPESEANTICIPATECK, RIVALSAPERC, RITENUTAACCPERC, RITENUTAACCSUL, IMPONIBILE, IMPORTO, "
                "IMPORTOTOTALE) VALUES ('%1', %2, '%3', '%4', %5, %6, 'Bianchi Snc', '%7', '22', 0, 0, 0, 0, "
                "0, 4, 20, 100, %8, 0, 0);\n"
                "INSERT INTO TDETTFATTURE (RND_FATTURA, DESCRIZIONE, QTA, IMPORTO, IMPORTO_NETTO) "
                "VALUES ('%1', 'Consulenza', 1, %8, %8);")
                .arg(rnd, QString::number(numero), testo(suffisso),
                     data.toString(QStringLiteral("yyyy-MM-dd")), QString::number(tipo),
                     QString::number(clienteDocumenti()), testo(pagamento), QString::number(importo))));
        return rnd;
    }

    //! Opens the editor for a new document of kind \a tipo (when \a rnd is empty) or for the document \a rnd.
    TFFattura& apri(int tipo, const QString& rnd = QString())
    {
        m_editor = std::make_unique<TFFattura>(dm(), dialogs(), stato());
        m_editor->NuovoDocumento = rnd.isEmpty();
        m_editor->preparaDocumento(rnd, tipo);
        m_editor->show();
        QApplication::setActiveWindow(m_editor.get());
        return *m_editor;
    }

    TFFattura& editor() { return *m_editor; }

    //! The editor state this test's editors share, fresh for every test as the program's is at start.
    StatoEditore& stato() { return m_stato; }
    bool modificato() const { return m_stato.Modificato; }

    //! A control of the editor by its name, null when there is none.
    template <class T> T* controllo(const char* nome)
    {
        return m_editor ? m_editor->findChild<T*>(QString::fromLatin1(nome)) : nullptr;
    }

private:
    //! A text for a quoted SQL literal.
    static QString testo(QString t) { return t.replace(QLatin1Char('\''), QStringLiteral("''")); }

    int clienteDocumenti()
    {
        if (m_clienteDocumenti == 0)
            m_clienteDocumenti = cliente(QStringLiteral("Bianchi Snc"));
        return m_clienteDocumenti;
    }

    TempProgramFolder m_folder;
    std::unique_ptr<TDM> m_dm = m_folder.startDataModule();
    ScriptedDialogs m_dialogs;
    StatoEditore m_stato;
    std::unique_ptr<TFFattura> m_editor;
    int m_documenti = 0;
    int m_clienteDocumenti = 0;
};
