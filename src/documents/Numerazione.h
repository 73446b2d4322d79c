#pragma once

#include <QDate>
#include <QString>

namespace db {
class Transaction;
}

// A numbering series is the calendar year of DATA, SUFFISSO compared as text, and TIPODOC. The next
// number is always derived from the stored rows, and a row whose SUFFISSO is NULL belongs to no series.
// Each operation runs one statement built from quoted literals on \a tr and throws db::DbError on failure.

//! The number to propose for a new document of the series of \a data: the highest stored number plus one,
//! so gaps are never filled; 1 for an empty series.
int ProssimoNumero(db::Transaction& tr, const QDate& data, const QString& suffisso, int tipoDoc);

//! True when no document of the series of \a data carries \a numero.
bool NumeroDisponibile(db::Transaction& tr, int numero, const QDate& data, const QString& suffisso,
                       int tipoDoc);

//! True when \a data lies, by calendar day and both ends included, between the dates of the nearest lower
//! and nearest higher numbers of the series; 1 January and 31 December stand in for a missing neighbour.
bool VerificaProgressione(db::Transaction& tr, int numero, const QDate& data, const QString& suffisso,
                          int tipoDoc);

//! Statement text of ProssimoNumero.
QString sqlProssimoNumero(const QDate& data, const QString& suffisso, int tipoDoc);
//! Statement text of NumeroDisponibile.
QString sqlNumeroDisponibile(int numero, const QDate& data, const QString& suffisso, int tipoDoc);
//! Statement text that finds the nearest lower number of the series (VerificaProgressione).
QString sqlNumeroPrecedente(int numero, const QDate& data, const QString& suffisso, int tipoDoc);
//! Statement text that finds the nearest higher number of the series (VerificaProgressione).
QString sqlNumeroSuccessivo(int numero, const QDate& data, const QString& suffisso, int tipoDoc);
