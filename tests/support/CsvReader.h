#pragma once

#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

//! A small reader of CSV files the way RFC 4180 writes them, with ";" between fields, to read exports back.
namespace CsvReader {

//! The records of \a text: fields in double quotes may hold ";", line breaks and doubled quotes; a record
//! ends with CRLF. nullopt when the text breaks those rules (a bare CR or LF outside quotes, a quote inside
//! a field without quotes, text after a closing quote, a quote never closed).
std::optional<QList<QStringList>> read(const QString& text);

//! The records of the file at \a path, which must start with the UTF-8 byte order mark; nullopt when the
//! file is missing, has no mark or is not well formed.
std::optional<QList<QStringList>> readFile(const QString& path);

} // namespace CsvReader
