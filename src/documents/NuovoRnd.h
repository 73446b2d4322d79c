#pragma once

#include <functional>

#include <QString>

namespace db {
class Transaction;
}

//! The key of a new document: the seconds since 1 January 1970 of the local date and time, then "0",
//! then a pseudo-random number from 0 to 999 without leading zeros. Two documents made in the same
//! second could draw the same number and then share their lines, so a key that a stored document or
//! stored lines already use is drawn again.
QString NuovoRnd(db::Transaction& tr);

//! The same with the clock and the random draw supplied (for tests).
QString NuovoRnd(db::Transaction& tr, const std::function<qint64()>& secondi, const std::function<int()>& casuale);

//! True when a document or a line already uses \a rnd.
bool RndInUso(db::Transaction& tr, const QString& rnd);
