#pragma once

#include <ostream>

#include <QString>
#include <QStringList>

// Failed comparisons of Qt texts print the texts, not their bytes.
inline void PrintTo(const QString& value, std::ostream* out)
{
    *out << '"' << value.toStdString() << '"';
}

inline void PrintTo(const QStringList& value, std::ostream* out)
{
    *out << '[' << value.join(QStringLiteral(", ")).toStdString() << ']';
}
