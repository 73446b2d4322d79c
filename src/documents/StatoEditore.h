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

    //! Sets StampaInCorso for as long as it lives: while a document is printed its save only validates,
    //! and however the print ends (refused, done or thrown) the next save stores again.
    class InStampa
    {
    public:
        explicit InStampa(StatoEditore& stato);
        ~InStampa();
        InStampa(const InStampa&) = delete;
        InStampa& operator=(const InStampa&) = delete;

    private:
        StatoEditore& m_stato;
    };
};
