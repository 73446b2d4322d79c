#pragma once

#include <QList>
#include <QString>

//! What the totals read: the document's percentage columns and boxes, its line amounts and the two
//! settings that are read at the moment of each calculation. Empty columns come in as 0 and unchecked.
struct DatiTotali
{
    //! CLC_IMPORTO of every line in the editor, saved or not (see ImportoRiga).
    QList<double> righe;

    bool RIVALSACK = false;
    int RIVALSAPERC = 0;
    //! A number of percent with the decimal comma, or exactly "Esente".
    QString IMPOSTAPERC;
    bool SPESEANTICIPATECK = false;
    //! As typed by the user; the recalculation clears it when SPESEANTICIPATECK is off.
    double SPESEANTICIPATE = 0.0;
    bool RITENUTAACCCK = false;
    int RITENUTAACCPERC = 0;
    int RITENUTAACCSUL = 0;
    bool TRATTENUTACK = false;
    double TRATTENUTPERC = 0.0;
    double TRATTENUTASUL = 0.0;

    //! Settings row: the Rivalsa stays out of the VAT base.
    bool RIVALSAESENTEIVA = false;
    //! Settings row: the withholding base includes the Rivalsa.
    bool RIVALSARITENUTAACCONTO = false;
};
