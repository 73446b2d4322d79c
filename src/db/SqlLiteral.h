#pragma once

#include <QDate>
#include <QString>

namespace db {

//! The single place where user data becomes SQL text: the statements that must be built from literals
//! (numbering queries, duplicate checks, local filters, document copies) go through these.
namespace SqlLiteral {

//! \a text between apostrophes, each apostrophe inside doubled: l'ape -> 'l''ape'.
QString quote(const QString& text);

//! A day as a quoted year/month/day literal: '2013/03/05'.
QString date(const QDate& day);

} // namespace SqlLiteral

} // namespace db
