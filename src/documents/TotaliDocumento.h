#pragma once

//! The amounts the recalculation writes into the document row, as the doubles the columns store.
struct TotaliDocumento
{
    double RIVALSAVATOT = 0.0;
    double IMPONIBILE = 0.0;
    double IMPOSTA = 0.0;
    double SPESEANTICIPATE = 0.0;
    double RITENUTATOTALE = 0.0;
    double TRATTENUTATOTALE = 0.0;
    double IMPORTOTOTALE = 0.0;
    double IMPORTO = 0.0;
};
