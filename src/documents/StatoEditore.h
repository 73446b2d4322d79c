#pragma once

#include <QDate>
#include <QString>

//! The document editor's state, one set for the whole program: only one editor window is in use at a
//! time, and the print and e-mail commands read it. Whoever makes editors owns it and hands the same
//! one to each (the main window in the program, the fixture in a test).
struct StatoEditore
{
    int TipoCorrente = 0;
    QString NomeTipoCorrente;
    int NumeroSalvato = 0;
    QString SuffissoSalvato;
    QDate DataSalvata;
    bool Modificato = false;
    bool StampaInCorso = false;
};
