#pragma once

#include <QDate>
#include <QString>

//! The document editor's state, one set for the whole program: only one editor window is in use at a
//! time, and the print and e-mail commands read it.
struct StatoEditore
{
    int TipoCorrente = 0;
    QString NomeTipoCorrente;
    int NumeroSalvato = 0;
    QString SuffissoSalvato;
    QDate DataSalvata;
    bool Modificato = false;
    bool StampaInCorso = false;

    static StatoEditore& istanza();
};
