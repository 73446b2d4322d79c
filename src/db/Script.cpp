/*
 * Splits a script into statements and runs them. withoutComments strips the comments, statements()
 * cuts the result at the current terminator and follows SET TERM, and run() executes each
 * statement, committing and restarting the transaction after CREATE or ALTER. Both passes copy
 * quoted literals whole, so comment marks or terminators inside apostrophes stay as text.
 */
#include "db/Script.h"

#include <QRegularExpression>

#include "db/DbError.h"
#include "db/Query.h"
#include "db/Transaction.h"

namespace db {

namespace {

QString withoutComments(const QString& text)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    bool lineStart = true;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        // A doubled apostrophe inside a literal is handled as one literal ending and the next one
        // starting at once. An unclosed literal runs to the end of the text.
        if (c == QLatin1Char('\'')) {
            const qsizetype end = text.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? n : end + 1;
            out += QStringView(text).mid(i, stop - i);
            i = stop - 1;
            lineStart = false;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && text[i + 1] == QLatin1Char('*')) {
            const qsizetype end = text.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 1;
            out += QLatin1Char(' ');
            continue;
        }
        if (lineStart && c == QLatin1Char('-') && i + 1 < n && text[i + 1] == QLatin1Char('-')) {
            const qsizetype end = text.indexOf(QLatin1Char('\n'), i);
            // Stops just before the newline, so the newline itself is still copied and starts the
            // next line.
            i = end < 0 ? n : end - 1;
            continue;
        }
        // A dash pair that follows other text on the same line is kept as text.
        if (c == QLatin1Char('\n'))
            lineStart = true;
        else if (!c.isSpace())
            lineStart = false;
        out += c;
    }
    return out;
}

} // namespace

Script::Script(const QString& text)
    : m_text(text)
{
}

QStringList Script::statements() const
{
    static const QRegularExpression setTerm(QStringLiteral("^SET\\s+TERM\\s+(\\S+)\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QString text = withoutComments(m_text);
    QStringList result;
    QString terminator = QStringLiteral(";");
    QString current;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\'')) {
            const qsizetype end = text.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? n : end + 1;
            current += QStringView(text).mid(i, stop - i);
            i = stop - 1;
            continue;
        }
        // Checked after the literal case, so a terminator inside apostrophes never splits a
        // statement.
        if (QStringView(text).mid(i).startsWith(terminator)) {
            const QString statement = current.trimmed();
            current.clear();
            i += terminator.size() - 1;
            if (statement.isEmpty())
                continue;
            // "SET TERM ^ ;" is ended by the old terminator and names the new one.
            const auto match = setTerm.match(statement);
            // Example: with ";" as terminator, "SET TERM ^ ;" yields the statement "SET TERM ^".
            // That switches the terminator to "^" and is itself dropped, and a later "SET TERM ;
            // ^" switches back.
            if (match.hasMatch()) {
                terminator = match.captured(1);
                continue;
            }
            result << statement;
            continue;
        }
        current += c;
    }
    // Text after the last terminator still counts as a statement, unless it is a lone SET TERM.
    const QString rest = current.trimmed();
    if (!rest.isEmpty() && !setTerm.match(rest).hasMatch())
        result << rest;
    return result;
}

void Script::run(Transaction& transaction) const
{
    static const QRegularExpression ddl(QStringLiteral("^(CREATE|ALTER)\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
    for (const QString& statement : statements()) {
        // Starts the transaction before the first statement and whenever an earlier step left it
        // inactive.
        transaction.ensureActive();
        Query::execute(transaction, statement);
        if (ddl.match(statement).hasMatch()) {
            // This commit also makes permanent every earlier non-DDL statement of the same
            // transaction, so a later failure cannot undo them.
            transaction.commit();
            transaction.start();
        }
    }
}

} // namespace db
