#pragma once

#include <QString>

namespace fatturapa {

//! The ModalitaPagamento code (MP01 cash, MP05 bank transfer, MP08 card, MP12 Ri.Ba., ...) of a payment
//! method as the documents hold it, a free text: the first row of a table of words whose word the text
//! contains, without regard to case. Empty when no word fits.
QString codiceModalitaPagamento(const QString& descrizione);

} // namespace fatturapa
