#pragma once

#include <array>

#include "documents/Currency.h"

class QDate;

namespace db {
class Transaction;
}

//! The taxable amount invoiced in each month of a year and of the year before: invoices and receipts
//! less credit notes, VAT excluded; pro-formas and quotations do not count.
class FatturatoMensile
{
public:
    //! Twelve empty months of \a anno and of the year before.
    explicit FatturatoMensile(int anno);

    //! The sums of the year of \a oggi and of the year before, read with one grouped query on
    //! \a transazione, which must be active. Throws db::DbError when the database refuses.
    static FatturatoMensile leggi(db::Transaction& transazione, const QDate& oggi);

    //! The year of the reference date; the other series is the year before.
    int anno() const { return m_anno; }
    //! The sum of month \a mese (1 to 12) of \a anno, which is anno() or the year before; zero for
    //! any other month.
    Currency importo(int anno, int mese) const;

private:
    int m_anno;
    //! [0] the year before, [1] the year of the reference date; months from January.
    std::array<std::array<Currency, 12>, 2> m_importi{};
};
