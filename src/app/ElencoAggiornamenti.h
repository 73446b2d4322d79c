#pragma once

#include <functional>

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include "db/Script.h"

namespace db {
class Transaction;
}

//! The fixed list of upgrade steps that brings a database from the base form to the full form.
//! It runs at every start: on an up-to-date database the first action of each step fails because
//! what it adds exists already, and the step stops there without touching data. esegui() reads the
//! catalogue once and skips the steps whose first addition is there, since a failing DDL statement costs
//! the engine about as much as a small query and the start runs seventeen of them.
class ElencoAggiornamenti
{
public:
    explicit ElencoAggiornamenti(db::Transaction& TSDatabase);

    //! Runs the steps in order; a failing step is skipped silently, and so is a step whose first addition
    //! the catalogue already holds.
    void esegui();
    //! Runs one step (1 to kNumeroPassi) with its guard; true when it ran to the end.
    bool eseguiPasso(int numero);
    static constexpr int kNumeroPassi = 17;
    //! What the first action of step \a numero adds, as catalogo() names it: "TABELLA", "TABELLA.COLONNA"
    //! or an index name.
    static QString primaAggiunta(int numero);
    //! Which of the steps' first additions the database holds now, named as primaAggiunta().
    QSet<QString> catalogo() const;
    //! The unique index over the numbering series (kind, year, suffix, number) that step 14 adds, so two
    //! workstations saving at once cannot store the same number.
    static inline const QString kIndiceSerie = QStringLiteral("TFATTURE_SERIE");
    //! The numbers stored twice in one series that kept step 14 from adding its index, one line each
    //! ("Fattura n. 12A del 2026 (2 documenti)"); empty once the index is there.
    QStringList numeriDoppi() const { return m_numeriDoppi; }

    db::Script pFIBScripter1, pFIBScripter2, pFIBScripter3, pFIBScripter4, pFIBScripter5, pFIBScripter6,
        pFIBScripter7, pFIBScripter8;
    //! The electronic invoice: the customer's delivery data (step 11), the sender's fiscal settings and
    //! its counter of sent files (step 12), the nature of an exempt document and its stamp duty (step 13).
    db::Script scriptClientiFatturaPA, scriptImpostazioniFatturaPA, scriptDocumentiFatturaPA;
    const QString pFIBQuery1;
    const QString pFIBQuery2;

private:
    //! One statement on its own, then commit and start again.
    void istruzione(const QString& sql);
    //! A script, then TSDatabase started again if the script left it ended.
    void script(const db::Script& script);
    void commitERiavvia();
    //! A script, then commit and start again.
    void scriptEConferma(const db::Script& script);

    void passo6();
    void passo14();

    db::Transaction& m_TSDatabase;
    QList<std::function<void()>> m_passi;
    QStringList m_numeriDoppi;
};
