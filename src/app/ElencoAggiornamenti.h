#pragma once

#include <functional>

#include <QList>
#include <QString>

#include "db/Script.h"

namespace db {
class Transaction;
}

//! The fixed list of upgrade steps that brings a database from the base form to the full form.
//! It runs at every start: on an up-to-date database the first action of each step fails because
//! what it adds exists already, and the step stops there without touching data.
class ElencoAggiornamenti
{
public:
    explicit ElencoAggiornamenti(db::Transaction& TSDatabase);

    //! Runs the ten steps in order; a failing step is skipped silently.
    void esegui();
    //! Runs one step (1 to 10) with its guard; true when it ran to the end.
    bool eseguiPasso(int numero);
    static constexpr int kNumeroPassi = 10;

    db::Script pFIBScripter1, pFIBScripter2, pFIBScripter3, pFIBScripter4, pFIBScripter5, pFIBScripter6,
        pFIBScripter7, pFIBScripter8;
    const QString pFIBQuery1;
    const QString pFIBQuery2;

private:
    //! One statement on its own, then commit and start again.
    void istruzione(const QString& sql);
    //! A script, then TSDatabase started again if the script left it ended.
    void script(const db::Script& script);
    void commitERiavvia();

    void passo6();

    db::Transaction& m_TSDatabase;
    QList<std::function<void()>> m_passi;
};
