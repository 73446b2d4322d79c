#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

// The two checks a FatturaElettronica file passes before it is written. Each gives nothing when the file is
// right, or the Italian message that names the wrong element.
namespace fatturapa {

//! Validates \a xml against the FPR12 schema 1.2.3 built into the program (its xmldsig import is resolved
//! from the same resources: nothing is read from the network).
std::optional<QString> erroreSchema(const QByteArray& xml);

//! Checks the arithmetic the exchange system checks: each DatiRiepilogo's Imposta is its ImponibileImporto
//! times its AliquotaIVA, and its ImponibileImporto the sum of the PrezzoTotale of the lines and of the
//! ImportoContributoCassa of the cassa with its rate and nature, both within one cent; the
//! ImportoTotaleDocumento is the taxable amounts plus the taxes plus an Arrotondamento of at most one cent.
std::optional<QString> erroreAritmetico(const QByteArray& xml);

} // namespace fatturapa
