#pragma once

#include <QString>
#include <QVariant>

//! Document kinds (TFATTURE.TIPODOC) and profession modes (TIMPOSTAZIONI.TIPODOC) with their names.
namespace TipiDocumento {

enum Tipo { Fattura = 0, Proforma = 1, Ricevuta = 2, Preventivo = 3, NotaCredito = 4 };
enum Modo { ModoFattura = 0, ModoParcella = 1 };
constexpr int kNumeroTipi = 5;

//! The name a list shows for a kind in a mode: empty for an unknown kind, and for kinds 0 and 1 when
//! the mode is neither 0 nor 1 (a NULL mode included).
QString nomeLista(const QVariant& tipo, const QVariant& modo);

//! Number followed directly by the suffix when there is one: 12 and "/A" give "12/A".
QString numeroConSuffisso(const QVariant& numero, const QVariant& suffisso);

//! The data-module name of kinds 0 and 1 in a mode; empty for any other mode.
QString nomeFattura(const QVariant& modo);
QString nomeProforma(const QVariant& modo);

//! The shortcut caption of a kind in a mode ("Fattura (F2)", "Parcella (F2)", ...); empty when unknown.
QString didascaliaScorciatoia(int tipo, const QVariant& modo);

} // namespace TipiDocumento
