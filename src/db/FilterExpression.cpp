/*
 * Compiles a SQL-like row filter into a tree of nodes and evaluates it against rows of cells. The
 * Parser first splits the whole text into tokens, leaving an Invalid token where reading stopped.
 * It then descends through OR, AND, NOT and single predicates, resolving each field name to a
 * column index and each literal to a Literal with every reading worked out in advance. Each node
 * returns a three-valued Truth, and matches accepts a row only on True, so conditions that meet a
 * NULL cell reject it. A blank filter yields no root and matches every row.
 */
#include "db/FilterExpression.h"

#include <array>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QStringMatcher>
#include <QStringView>

#include "db/DbError.h"

namespace db {

// Base of the compiled filter tree; eval is const, so one tree can be evaluated for row after row.
struct FilterExpression::Node
{
    //! SQL's three-valued result: a test on NULL is Unknown, which neither it nor its negation lets through.
    enum class Truth : unsigned char { False, True, Unknown };

    virtual ~Node() = default;
    virtual Truth eval(const FilterExpression::Cells& row) const = 0;
};

namespace {

using Node = FilterExpression::Node;
using Truth = Node::Truth;

Truth truthOf(bool value)
{
    return value ? Truth::True : Truth::False;
}

enum class ValueKind { Text, Integer, Real, Date, DateTime, Other };

// Groups meta-type ids into the kinds that comparisons and type checks care about; Bool counts as
// an integer, so a boolean column compares with 0 and 1.
ValueKind kindOf(int typeId)
{
    switch (typeId) {
    case QMetaType::QString:
        return ValueKind::Text;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Bool:
        return ValueKind::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return ValueKind::Real;
    case QMetaType::QDate:
        return ValueKind::Date;
    case QMetaType::QDateTime:
        return ValueKind::DateTime;
    default:
        return ValueKind::Other;
    }
}

//! \a cell with a value of the narrower number types, or of a type read in place but held in a
//! null-flagged variant, read as the kind the comparisons know; a timestamp or anything else stays Other.
Cell widened(Cell cell)
{
    // Cells already read in place keep their kind; only Other carries a variant that needs
    // inspecting.
    if (cell.kind != Cell::Kind::Other)
        return cell;
    const QVariant& value = *cell.other;
    switch (kindOf(value.typeId())) {
    case ValueKind::Text:
        cell.kind = Cell::Kind::Text;
        // The type id is already known to be QString, so the string is read in place instead of
        // converted.
        cell.text = *static_cast<const QString*>(value.constData());
        break;
    case ValueKind::Integer:
        cell.kind = Cell::Kind::LongLong;
        cell.integer = value.toLongLong();
        break;
    case ValueKind::Real:
        cell.kind = Cell::Kind::Double;
        cell.real = value.toDouble();
        break;
    case ValueKind::Date:
        cell.kind = Cell::Kind::Date;
        // Dates are kept as Julian day numbers in the integer field, so they compare directly with
        // a literal's julianDay.
        cell.integer = static_cast<const QDate*>(value.constData())->toJulianDay();
        break;
    // Timestamps stay Other; compareWith and LikeNode read them from the variant.
    case ValueKind::DateTime:
    case ValueKind::Other:
        break;
    }
    return cell;
}

//! Row \a row of variants read as cells.
class VariantCells final : public FilterExpression::Cells
{
public:
    // Holds a reference to the row, so it must not outlive the list it was built on.
    explicit VariantCells(const QList<QVariant>& row) : m_row(row) {}

    Cell cell(int column) const override
    {
        // A column past the end of the row reads as a default-constructed Cell rather than
        // failing.
        return column < m_row.size() ? Cell::of(m_row.at(column)) : Cell();
    }

private:
    const QList<QVariant>& m_row;
};

//! A literal of the filter with every reading a column may need, worked out once at compile time.
struct Literal
{
    // Set only for a quoted literal; a number literal leaves it false, so a text cell is compared
    // with it numerically.
    bool isText = false;
    QString text;
    // Each optional is filled only when the text parses that way, so a column needing a missing
    // reading gets no order: '12' gets integer 12 and real 12, while 'abc' gets neither.
    std::optional<qint64> integer;
    std::optional<double> real;
    std::optional<qint64> julianDay;
    QDateTime dateTime;
};

Literal textLiteral(const QString& text, const QString& dateFormat)
{
    Literal literal;
    literal.isText = true;
    literal.text = text;
    bool ok = false;
    const qint64 integer = text.toLongLong(&ok);
    if (ok)
        literal.integer = integer;
    const double real = text.toDouble(&ok);
    // A non-finite parse is dropped, so such text is never compared as a number.
    if (ok && std::isfinite(real))
        literal.real = real;
    const QDate date = QDate::fromString(text, dateFormat);
    if (date.isValid())
        literal.julianDay = date.toJulianDay();
    // A timestamp may be compared with a bare day (its midnight) or with a day and a time.
    literal.dateTime = QDateTime::fromString(text, dateFormat + QStringLiteral(" hh:mm:ss"));
    if (!literal.dateTime.isValid())
        literal.dateTime = QDateTime::fromString(text, dateFormat + QStringLiteral(" hh:mm"));
    // Only a day that parsed reaches this fallback, so text that is neither a day nor a timestamp
    // leaves dateTime invalid.
    if (!literal.dateTime.isValid() && date.isValid())
        literal.dateTime = date.startOfDay();
    return literal;
}

// The tokenizer hands over only digits with one optional dot, possibly after a sign; real is set
// without checking ok, and '1.5' gets real 1.5 and no integer.
Literal numberLiteral(const QString& text)
{
    Literal literal;
    literal.text = text;
    bool ok = false;
    const qint64 integer = text.toLongLong(&ok);
    if (ok)
        literal.integer = integer;
    literal.real = text.toDouble();
    return literal;
}

template <typename T> int threeWay(const T& a, const T& b)
{
    // Uses only operator<, so values that have no order between them, such as NaN, come out as
    // equal.
    return a < b ? -1 : (b < a ? 1 : 0);
}

//! Orders \a cell (not Null, widened) against \a literal, or gives nothing when the two cannot be compared.
std::optional<int> compareWith(const Cell& cell, const Literal& literal)
{
    switch (cell.kind) {
    case Cell::Kind::Text: {
        // A quoted literal against text uses case-insensitive order, so 'abc' = 'ABC' holds.
        if (literal.isText)
            return cell.text.compare(literal.text, Qt::CaseInsensitive);
        // A text cell against a number literal must read as a number: '12.0' = 12 holds, while
        // 'x12' gives no order.
        bool ok = false;
        const double number = cell.text.toDouble(&ok);
        if (!ok)
            return std::nullopt;
        return threeWay(number, *literal.real);
    }
    case Cell::Kind::Int:
    case Cell::Kind::LongLong:
    case Cell::Kind::Bool:
        // Integers are compared exactly when the literal is a whole number, so large values keep
        // their precision; 3 < 3.5 falls through to the double comparison.
        if (literal.integer)
            return threeWay(cell.integer, *literal.integer);
        if (literal.real)
            return threeWay(double(cell.integer), *literal.real);
        return std::nullopt;
    case Cell::Kind::Double:
        // A NaN cell has no order, so every comparison on it is Unknown.
        if (!literal.real || std::isnan(cell.real))
            return std::nullopt;
        return threeWay(cell.real, *literal.real);
    case Cell::Kind::Date:
        if (!literal.julianDay)
            return std::nullopt;
        return threeWay(cell.integer, *literal.julianDay);
    // Null is filtered out by the caller; Other continues with the variant checks below.
    case Cell::Kind::Null:
    case Cell::Kind::Other:
        break;
    }
    const QVariant& value = *cell.other;
    // Timestamps compare as QDateTime with the literal's dateTime, which may be midnight of a bare
    // day.
    if (value.typeId() == QMetaType::QDateTime) {
        if (!literal.dateTime.isValid())
            return std::nullopt;
        return threeWay(*static_cast<const QDateTime*>(value.constData()), literal.dateTime);
    }
    // Any other variant is compared through its string conversion for a quoted literal, or its
    // number conversion otherwise.
    if (literal.isText)
        return QString::compare(value.toString(), literal.text, Qt::CaseInsensitive);
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return threeWay(number, *literal.real);
}

enum class CompareOp { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual };

// Flips the operator for a literal written on the left: 5 < X becomes X > 5, while Equal and
// NotEqual stay as they are.
CompareOp mirrored(CompareOp op)
{
    switch (op) {
    case CompareOp::Less:
        return CompareOp::Greater;
    case CompareOp::LessOrEqual:
        return CompareOp::GreaterOrEqual;
    case CompareOp::Greater:
        return CompareOp::Less;
    case CompareOp::GreaterOrEqual:
        return CompareOp::LessOrEqual;
    default:
        return op;
    }
}

// Turns a three-way order into the operator's answer: order -1 with LessOrEqual holds, order 1
// does not.
bool holds(CompareOp op, int order)
{
    switch (op) {
    case CompareOp::Equal:
        return order == 0;
    case CompareOp::NotEqual:
        return order != 0;
    case CompareOp::Less:
        return order < 0;
    case CompareOp::LessOrEqual:
        return order <= 0;
    case CompareOp::Greater:
        return order > 0;
    case CompareOp::GreaterOrEqual:
        return order >= 0;
    }
    return false;
}

// Outside Unicode, so they never collide with a folded character of the pattern.
constexpr char32_t AnyRun = 0x110000;
constexpr char32_t AnyOne = 0x110001;

//! Case-folded code point at \a i of \a text; \a next receives the index after it.
char32_t foldedAt(QStringView text, qsizetype i, qsizetype& next)
{
    // A surrogate pair is read as one code point, so a glob '_' consumes a whole character; a lone
    // surrogate is folded on its own.
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        next = i + 2;
        return QChar::toCaseFolded(QChar::surrogateToUcs4(c, text[i + 1]));
    }
    next = i + 1;
    return QChar::toCaseFolded(char32_t(c.unicode()));
}

//! A LIKE pattern compiled for the shapes searches produce: '%text%' is a plain case-insensitive search,
//! 'text%', '%text' and 'text' are prefix, suffix and equality tests, anything else a small wildcard matcher.
class LikePattern
{
public:
    explicit LikePattern(const QString& pattern)
    {
        // A pattern containing '_' always goes to the glob matcher. Otherwise leading and trailing
        // '%' are stripped, and if no '%' remains inside, the shape follows from which ends had
        // them: '%ab%' is Contains, 'ab%' Prefix, '%ab' Suffix, 'ab' Exact.
        if (!pattern.contains(u'_')) {
            qsizetype begin = 0;
            qsizetype end = pattern.size();
            while (begin < end && pattern[begin] == u'%')
                ++begin;
            while (end > begin && pattern[end - 1] == u'%')
                --end;
            const QString core = pattern.mid(begin, end - begin);
            if (!core.contains(u'%')) {
                const bool leading = begin > 0;
                const bool trailing = end < pattern.size();
                m_literal = core;
                if (leading && trailing) {
                    m_shape = core.isEmpty() ? Shape::Any : Shape::Contains;
                    // The matcher is built only for the shape that uses it.
                    m_matcher = QStringMatcher(core, Qt::CaseInsensitive);
                } else if (leading) {
                    m_shape = Shape::Suffix;
                } else if (trailing) {
                    m_shape = Shape::Prefix;
                } else {
                    m_shape = Shape::Exact;
                }
                return;
            }
        }
        // Each run of '%' collapses to one AnyRun, '_' becomes AnyOne and every other character is
        // stored case-folded: 'a%%_b' becomes a, AnyRun, AnyOne, b.
        m_shape = Shape::Glob;
        for (qsizetype i = 0; i < pattern.size();) {
            qsizetype next = 0;
            const char32_t c = foldedAt(pattern, i, next);
            if (pattern[i] == u'%') {
                if (m_glob.empty() || m_glob.back() != AnyRun)
                    m_glob.push_back(AnyRun);
            } else {
                m_glob.push_back(pattern[i] == u'_' ? AnyOne : c);
            }
            i = next;
        }
    }

    bool matches(QStringView text) const
    {
        switch (m_shape) {
        case Shape::Any:
            return true;
        case Shape::Contains:
            return m_matcher.indexIn(text) >= 0;
        case Shape::Prefix:
            return text.startsWith(m_literal, Qt::CaseInsensitive);
        case Shape::Suffix:
            return text.endsWith(m_literal, Qt::CaseInsensitive);
        case Shape::Exact:
            return text.compare(m_literal, Qt::CaseInsensitive) == 0;
        case Shape::Glob:
            break;
        }
        return matchesGlob(text);
    }

private:
    // Greedy matching that backtracks only to the last '%': enough for '%' and '_' without recursion.
    bool matchesGlob(QStringView text) const
    {
        const auto patternSize = qsizetype(m_glob.size());
        qsizetype p = 0;
        qsizetype t = 0;
        qsizetype runP = -1;
        qsizetype runT = 0;
        // Example: pattern a%c against 'abc': a matches, the run is recorded at text index 1, 'b'
        // fails against c so the run takes 'b', then 'c' matches and the pattern is used up.
        while (t < text.size()) {
            qsizetype next = 0;
            const char32_t c = foldedAt(text, t, next);
            // Records where to resume: the pattern position just after the '%' and the text
            // position the run started from.
            if (p < patternSize && m_glob[p] == AnyRun) {
                runP = p++;
                runT = t;
                continue;
            }
            if (p < patternSize && (m_glob[p] == AnyOne || m_glob[p] == c)) {
                ++p;
                t = next;
                continue;
            }
            // A mismatch with no earlier '%' to fall back on means the text cannot match.
            if (runP < 0)
                return false;
            // Lets the last '%' swallow one more code point and retries the rest of the pattern
            // from the position after it.
            p = runP + 1;
            foldedAt(text, runT, runT);
            t = runT;
        }
        // Trailing '%' can match nothing, so they are skipped before checking that the whole
        // pattern was used; 'ab%' matches 'ab'.
        while (p < patternSize && m_glob[p] == AnyRun)
            ++p;
        return p == patternSize;
    }

    enum class Shape { Any, Contains, Prefix, Suffix, Exact, Glob };
    Shape m_shape = Shape::Exact;
    QString m_literal;
    QStringMatcher m_matcher;
    std::vector<char32_t> m_glob;
};

//! Writes \a value in decimal into \a buffer, so LIKE can read an integer column without allocating.
QStringView integerText(qint64 value, std::array<char16_t, 24>& buffer)
{
    // Fills the buffer from its end; 24 slots are more than the 19 digits and sign of any qint64.
    auto pos = qsizetype(buffer.size());
    // Negating in unsigned arithmetic keeps the smallest qint64 from overflowing.
    quint64 magnitude = value < 0 ? 0 - quint64(value) : quint64(value);
    do {
        buffer[--pos] = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        buffer[--pos] = u'-';
    // The view points into the caller's buffer and is only valid while that buffer lives.
    return QStringView(buffer.data() + pos, qsizetype(buffer.size()) - pos);
}

class CompareNode final : public Node
{
public:
    CompareNode(int column, CompareOp op, Literal literal)
        : m_column(column), m_op(op), m_literal(std::move(literal))
    {
    }

    Truth eval(const FilterExpression::Cells& row) const override
    {
        const Cell cell = row.cell(m_column);
        // A NULL cell, or a value that cannot be ordered against the literal, gives Unknown, so
        // neither X = 1 nor NOT X = 1 accepts it.
        if (cell.kind == Cell::Kind::Null)
            return Truth::Unknown;
        const std::optional<int> order = compareWith(widened(cell), m_literal);
        return order ? truthOf(holds(m_op, *order)) : Truth::Unknown;
    }

private:
    int m_column;
    CompareOp m_op;
    Literal m_literal;
};

class LikeNode final : public Node
{
public:
    LikeNode(int column, const QString& pattern, bool negated, const QString& dateFormat)
        : m_column(column), m_pattern(pattern), m_negated(negated), m_dateFormat(dateFormat)
    {
    }

    Truth eval(const FilterExpression::Cells& row) const override
    {
        const Cell cell = row.cell(m_column);
        if (cell.kind == Cell::Kind::Null)
            return Truth::Unknown;
        // NOT LIKE flips only a known result; a NULL cell stays Unknown either way.
        return truthOf(matchesValue(widened(cell)) != m_negated);
    }

private:
    // Values other than text are matched by the text a user sees in the list.
    bool matchesValue(const Cell& cell) const
    {
        switch (cell.kind) {
        case Cell::Kind::Text:
            return m_pattern.matches(cell.text);
        case Cell::Kind::Int:
        case Cell::Kind::LongLong:
        case Cell::Kind::Bool: {
            std::array<char16_t, 24> buffer;
            // Integer and boolean cells are matched against their decimal text, so '1%' finds 10
            // and 15.
            return m_pattern.matches(integerText(cell.integer, buffer));
        }
        case Cell::Kind::Double:
            // Shortest round-trip digits in the C locale, so 2.5 reads as '2.5' with no group
            // separators.
            return m_pattern.matches(QLocale::c().toString(cell.real, 'f', QLocale::FloatingPointShortest));
        case Cell::Kind::Date:
            // Dates are shown in the filter's date format, the same one date literals are parsed
            // with.
            return m_pattern.matches(QDate::fromJulianDay(cell.integer).toString(m_dateFormat));
        case Cell::Kind::Null:
        case Cell::Kind::Other:
            break;
        }
        const QVariant& value = *cell.other;
        // Timestamps are shown in the date format followed by hh:mm:ss.
        if (value.typeId() == QMetaType::QDateTime)
            return m_pattern.matches(static_cast<const QDateTime*>(value.constData())
                                         ->toString(m_dateFormat + QStringLiteral(" hh:mm:ss")));
        return m_pattern.matches(value.toString());
    }

    int m_column;
    LikePattern m_pattern;
    bool m_negated;
    QString m_dateFormat;
};

class IsNullNode final : public Node
{
public:
    IsNullNode(int column, bool negated) : m_column(column), m_negated(negated) {}

    Truth eval(const FilterExpression::Cells& row) const override
    {
        // Never Unknown: a test for NULL is always decided.
        return truthOf((row.cell(m_column).kind == Cell::Kind::Null) != m_negated);
    }

private:
    int m_column;
    bool m_negated;
};

class NotNode final : public Node
{
public:
    explicit NotNode(std::unique_ptr<Node> operand) : m_operand(std::move(operand)) {}

    Truth eval(const FilterExpression::Cells& row) const override
    {
        // Unknown stays Unknown, so NOT over a test on a NULL cell still rejects the row.
        switch (m_operand->eval(row)) {
        case Truth::True:
            return Truth::False;
        case Truth::False:
            return Truth::True;
        case Truth::Unknown:
            break;
        }
        return Truth::Unknown;
    }

private:
    std::unique_ptr<Node> m_operand;
};

//! AND and OR over any number of terms: \a Decisive is the result that ends the evaluation early.
template <Truth Decisive> class JunctionNode final : public Node
{
public:
    explicit JunctionNode(std::vector<std::unique_ptr<Node>> terms) : m_terms(std::move(terms)) {}

    // For AND, whose decisive result is False, the first False ends the loop; an Unknown matters
    // only when no term decides, so True AND Unknown is Unknown while False AND Unknown is False.
    Truth eval(const FilterExpression::Cells& row) const override
    {
        bool unknown = false;
        for (const auto& term : m_terms) {
            const Truth truth = term->eval(row);
            if (truth == Decisive)
                return Decisive;
            unknown = unknown || truth == Truth::Unknown;
        }
        if (unknown)
            return Truth::Unknown;
        // No term decided and none was unknown: AND gives True and OR gives False.
        return Decisive == Truth::True ? Truth::False : Truth::True;
    }

private:
    std::vector<std::unique_ptr<Node>> m_terms;
};

using AndNode = JunctionNode<Truth::False>;
using OrNode = JunctionNode<Truth::True>;

struct Token
{
    //! Invalid marks where reading stopped; its text is the problem, reported once parsing gets there.
    enum class Kind { End, Name, Text, Number, Symbol, Invalid };
    Kind kind = Kind::End;
    QString text;
    qsizetype position = 0; // 1-based, as a person counts characters
};

// The constructor tokenizes the whole text; parse then walks the tokens by the index m_pos and
// throws a DbError at the first problem.
class Parser
{
public:
    Parser(const QString& text, const FilterExpression::FieldResolver& resolve, const QString& dateFormat,
           const FilterExpression::FieldTypeResolver& typeOf)
        : m_text(text), m_resolve(resolve), m_dateFormat(dateFormat), m_typeOf(typeOf)
    {
        tokenize();
    }

    std::unique_ptr<Node> parse()
    {
        auto root = parseOr();
        if (current().kind != Token::Kind::End)
            fail(QStringLiteral("expected AND, OR or the end of the filter, found %1")
                     .arg(describe(current())));
        return root;
    }

private:
    //! A column or a literal on one side of a comparison.
    struct Operand
    {
        int column = -1;
        QString fieldName;
        std::optional<Literal> literal;
        const Token* token = nullptr;
    };

    // Defaults to the current token's position; the message repeats the whole filter after the
    // problem.
    [[noreturn]] void fail(const QString& problem, qsizetype position = -1) const
    {
        if (position < 0)
            position = current().position;
        throw DbError(QStringLiteral("Filter error at position %1: %2.\nFilter: %3")
                          .arg(position)
                          .arg(problem, m_text));
    }

    static QString describe(const Token& token)
    {
        switch (token.kind) {
        case Token::Kind::End:
            return QStringLiteral("the end of the filter");
        case Token::Kind::Text:
            return QStringLiteral("'%1'").arg(token.text);
        case Token::Kind::Symbol:
            return QStringLiteral("\"%1\"").arg(token.text);
        default:
            return token.text;
        }
    }

    static bool isNameStart(QChar c) { return c.isLetter() || c == u'_'; }
    static bool isNamePart(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

    // Single-quoted text doubles a quote to include one, so 'it''s' reads as it's. Double quotes
    // give a field name taken as written. A number is digits with at most one dot; a sign stays a
    // separate symbol for parseOperand.
    void tokenize()
    {
        const qsizetype size = m_text.size();
        qsizetype i = 0;
        while (true) {
            while (i < size && m_text[i].isSpace())
                ++i;
            Token token;
            // Position i + 1, so the first character of the text is position 1.
            token.position = i + 1;
            // Every token list ends either in End or, when reading stopped early, in Invalid.
            if (i == size) {
                m_tokens.push_back(token);
                return;
            }
            const QChar c = m_text[i];
            if (c == u'\'') {
                token.kind = Token::Kind::Text;
                ++i;
                while (true) {
                    if (i == size)
                        return stop(token, QStringLiteral("the text starting here has no closing quote"));
                    if (m_text[i] == u'\'') {
                        if (i + 1 < size && m_text[i + 1] == u'\'') {
                            token.text += u'\'';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    token.text += m_text[i++];
                }
            } else if (c == u'"') {
                // A quoted field name, as the database writes names that need it.
                token.kind = Token::Kind::Name;
                const qsizetype close = m_text.indexOf(u'"', i + 1);
                if (close < 0)
                    return stop(token, QStringLiteral("the field name starting here has no closing quote"));
                token.text = m_text.mid(i + 1, close - i - 1);
                i = close + 1;
            } else if (c.isDigit() || (c == u'.' && i + 1 < size && m_text[i + 1].isDigit())) {
                token.kind = Token::Kind::Number;
                const qsizetype start = i;
                while (i < size && m_text[i].isDigit())
                    ++i;
                if (i < size && m_text[i] == u'.') {
                    ++i;
                    while (i < size && m_text[i].isDigit())
                        ++i;
                }
                token.text = m_text.mid(start, i - start);
            } else if (isNameStart(c)) {
                token.kind = Token::Kind::Name;
                const qsizetype start = i;
                while (i < size && isNamePart(m_text[i]))
                    ++i;
                token.text = m_text.mid(start, i - start);
            } else {
                token.kind = Token::Kind::Symbol;
                const QStringView rest = QStringView(m_text).mid(i);
                // Two-character symbols are tried first, so '<=' is not read as '<' followed by
                // '='.
                static const std::array<QStringView, 11> symbols = {u"<=", u">=", u"<>", u"!=", u"=", u"<",
                                                                    u">",  u"(",  u")",  u"+",  u"-"};
                for (const QStringView symbol : symbols) {
                    if (rest.startsWith(symbol)) {
                        token.text = symbol.toString();
                        break;
                    }
                }
                // Any other character, such as '*' or ';', stops tokenizing with an Invalid token.
                if (token.text.isEmpty())
                    return stop(token, QStringLiteral("unexpected character %1").arg(c));
                i += token.text.size();
            }
            m_tokens.push_back(token);
        }
    }

    void stop(Token& token, const QString& problem)
    {
        // The Invalid token carries the message as its text and the position where the bad token
        // began; nothing after it is tokenized.
        token.kind = Token::Kind::Invalid;
        token.text = problem;
        m_tokens.push_back(token);
    }

    // Reading a token that could not be read reports it, so problems come out in the order of the text.
    const Token& tokenAt(std::size_t index) const
    {
        const Token& token = m_tokens[index];
        if (token.kind == Token::Kind::Invalid)
            fail(token.text, token.position);
        return token;
    }

    const Token& current() const { return tokenAt(m_pos); }

    bool isKeyword(const Token& token, QStringView keyword) const
    {
        return token.kind == Token::Kind::Name && token.text.compare(keyword, Qt::CaseInsensitive) == 0;
    }

    // Reserved words cannot be operands; quoted names are Name tokens too, so a double-quoted AND
    // is still taken as the keyword.
    bool isKeyword(const Token& token) const
    {
        static const std::array<QStringView, 6> keywords = {u"AND", u"OR", u"NOT", u"LIKE", u"IS", u"NULL"};
        for (const QStringView keyword : keywords) {
            if (isKeyword(token, keyword))
                return true;
        }
        return false;
    }

    bool accept(QStringView keyword)
    {
        // Keywords match case-insensitively, so and, And and AND all work.
        if (!isKeyword(current(), keyword))
            return false;
        ++m_pos;
        return true;
    }

    bool acceptSymbol(QStringView symbol)
    {
        if (current().kind != Token::Kind::Symbol || current().text != symbol)
            return false;
        ++m_pos;
        return true;
    }

    // OR binds looser than AND, and AND looser than NOT: a OR b AND c reads as a OR (b AND c). A
    // single term is returned without a wrapper node.
    std::unique_ptr<Node> parseOr()
    {
        std::vector<std::unique_ptr<Node>> terms;
        terms.push_back(parseAnd());
        while (accept(u"OR"))
            terms.push_back(parseAnd());
        if (terms.size() == 1)
            return std::move(terms.front());
        return std::make_unique<OrNode>(std::move(terms));
    }

    std::unique_ptr<Node> parseAnd()
    {
        std::vector<std::unique_ptr<Node>> terms;
        terms.push_back(parseNot());
        while (accept(u"AND"))
            terms.push_back(parseNot());
        if (terms.size() == 1)
            return std::move(terms.front());
        return std::make_unique<AndNode>(std::move(terms));
    }

    std::unique_ptr<Node> parseNot()
    {
        // NOT recurses, so NOT NOT X evaluates like X.
        if (accept(u"NOT"))
            return std::make_unique<NotNode>(parseNot());
        // A parenthesised group restarts at OR, the loosest level.
        if (acceptSymbol(u"(")) {
            auto inner = parseOr();
            if (!acceptSymbol(u")"))
                fail(QStringLiteral("expected \")\" or an operator, found %1").arg(describe(current())));
            return inner;
        }
        return parsePredicate();
    }

    std::unique_ptr<Node> parsePredicate()
    {
        // A literal on the left is allowed only in comparisons; IS and LIKE need a field there.
        const Operand left = parseOperand(QStringLiteral("a condition"));
        if (left.literal)
            return parseMirroredComparison(left);

        if (accept(u"IS")) {
            const bool negated = accept(u"NOT");
            if (!accept(u"NULL"))
                fail(QStringLiteral("expected NULL after IS, found %1").arg(describe(current())));
            return std::make_unique<IsNullNode>(left.column, negated);
        }
        // A NOT here belongs to NOT LIKE; a NOT before the field was already taken by parseNot.
        const bool negated = accept(u"NOT");
        if (negated || isKeyword(current(), u"LIKE")) {
            if (!accept(u"LIKE"))
                fail(QStringLiteral("expected LIKE after NOT, found %1").arg(describe(current())));
            if (current().kind != Token::Kind::Text)
                fail(QStringLiteral("expected a quoted pattern after LIKE, found %1")
                         .arg(describe(current())));
            // The pattern is taken as written; on a date or number column LIKE sees the value's
            // display text.
            const QString pattern = m_tokens[m_pos++].text;
            return std::make_unique<LikeNode>(left.column, pattern, negated, m_dateFormat);
        }
        const std::optional<CompareOp> op = acceptComparison();
        if (!op) {
            fail(QStringLiteral("expected a comparison, LIKE or IS after %1, found %2")
                     .arg(left.fieldName, describe(current())));
        }
        // The operator token just consumed, named in later messages.
        const QString opText = describe(m_tokens[m_pos - 1]);
        const Operand right = parseOperand(QStringLiteral("a value after %1").arg(opText));
        // Field-to-field comparisons are refused; the right side must be a literal.
        if (!right.literal)
            fail(QStringLiteral("expected a value after %1, found the field %2").arg(opText, right.fieldName),
                 right.token->position);
        checkComparable(left, *right.literal, *right.token);
        return std::make_unique<CompareNode>(left.column, *op, *right.literal);
    }

    //! A literal first, as in 0 = TIPODOC: turned around so the column is on the left.
    std::unique_ptr<Node> parseMirroredComparison(const Operand& left)
    {
        const std::optional<CompareOp> op = acceptComparison();
        if (!op)
            fail(QStringLiteral("expected a comparison after %1, found %2")
                     .arg(describe(*left.token), describe(current())));
        const QString opText = describe(m_tokens[m_pos - 1]);
        const Operand right = parseOperand(QStringLiteral("a field after %1").arg(opText));
        if (right.literal)
            fail(QStringLiteral("expected a field after %1, found %2").arg(opText, describe(*right.token)),
                 right.token->position);
        checkComparable(right, *left.literal, *left.token);
        // Example: 5 < QTY becomes QTY > 5, still compared with the literal 5.
        return std::make_unique<CompareNode>(right.column, mirrored(*op), *left.literal);
    }

    // Consumes the token only when it is one of the operators, so callers can report what they
    // found instead; <> and != both mean NotEqual.
    std::optional<CompareOp> acceptComparison()
    {
        const Token& token = current();
        if (token.kind != Token::Kind::Symbol)
            return std::nullopt;
        std::optional<CompareOp> op;
        if (token.text == u"=")
            op = CompareOp::Equal;
        else if (token.text == u"<>" || token.text == u"!=")
            op = CompareOp::NotEqual;
        else if (token.text == u"<")
            op = CompareOp::Less;
        else if (token.text == u"<=")
            op = CompareOp::LessOrEqual;
        else if (token.text == u">")
            op = CompareOp::Greater;
        else if (token.text == u">=")
            op = CompareOp::GreaterOrEqual;
        if (op)
            ++m_pos;
        return op;
    }

    Operand parseOperand(const QString& expected)
    {
        Operand operand;
        // Kept before advancing, so messages can point at where the operand began.
        operand.token = &current();
        const Token& token = current();
        if (token.kind == Token::Kind::Text) {
            ++m_pos;
            operand.literal = textLiteral(token.text, m_dateFormat);
            return operand;
        }
        if (token.kind == Token::Kind::Number) {
            ++m_pos;
            operand.literal = numberLiteral(token.text);
            return operand;
        }
        // A sign is joined to the number after it, so '- 3' and '-3' both give the literal -3; a
        // sign before anything else fails at that following token.
        if (token.kind == Token::Kind::Symbol && (token.text == u"-" || token.text == u"+")) {
            const Token& number = tokenAt(m_pos + 1);
            if (number.kind != Token::Kind::Number)
                fail(QStringLiteral("expected a number after %1, found %2")
                         .arg(describe(token), describe(number)),
                     number.position);
            m_pos += 2;
            operand.literal =
                numberLiteral(token.text == u"-" ? QStringLiteral("-") + number.text : number.text);
            return operand;
        }
        if (token.kind == Token::Kind::Name && !isKeyword(token)) {
            // The resolver gets the name as written and signals an unknown field with a negative
            // index.
            operand.column = m_resolve(token.text);
            if (operand.column < 0)
                fail(QStringLiteral("unknown field %1").arg(token.text), token.position);
            operand.fieldName = token.text;
            ++m_pos;
            return operand;
        }
        // fail never returns, so no value is needed after it.
        fail(QStringLiteral("expected %1, found %2").arg(expected, describe(token)));
    }

    //! Refuses a literal its column can never be compared with, when the column's type is known.
    void checkComparable(const Operand& field, const Literal& literal, const Token& at) const
    {
        // Without a type resolver, or for a column of unknown type, any literal is accepted and a
        // mismatch only shows up as Unknown during evaluation.
        if (!m_typeOf)
            return;
        const QMetaType type = m_typeOf(field.column);
        if (!type.isValid())
            return;
        const ValueKind kind = kindOf(type.id());
        // A date column compared with 'abc' fails here, at parse time, instead of silently
        // matching nothing.
        if (kind == ValueKind::Date && !literal.julianDay) {
            fail(QStringLiteral("%1 is not a date in the format %2, as %3 needs")
                     .arg(describe(at), m_dateFormat, field.fieldName),
                 at.position);
        }
        if (kind == ValueKind::DateTime && !literal.dateTime.isValid()) {
            fail(QStringLiteral("%1 is not a date in the format %2, as %3 needs")
                     .arg(describe(at), m_dateFormat, field.fieldName),
                 at.position);
        }
        // Number literals always carry real, so this only catches quoted text that is not a
        // number, such as 'abc'; text columns are never checked.
        if ((kind == ValueKind::Integer || kind == ValueKind::Real) && !literal.real) {
            fail(QStringLiteral("%1 is not a number, as %2 needs").arg(describe(at), field.fieldName),
                 at.position);
        }
    }

    // These refer to the caller's arguments, so a Parser must not outlive the parse call that
    // builds it.
    const QString& m_text;
    const FilterExpression::FieldResolver& m_resolve;
    const QString& m_dateFormat;
    const FilterExpression::FieldTypeResolver& m_typeOf;
    std::vector<Token> m_tokens;
    std::size_t m_pos = 0;
};

} // namespace

// Defined here, where Node is a complete type.
FilterExpression::FilterExpression() = default;
FilterExpression::~FilterExpression() = default;
FilterExpression::FilterExpression(FilterExpression&&) noexcept = default;
FilterExpression& FilterExpression::operator=(FilterExpression&&) noexcept = default;

FilterExpression FilterExpression::parse(const QString& text, const FieldResolver& resolve,
                                         const QString& dateFormat)
{
    // Without a type resolver, literals are not checked against column types.
    return parse(text, resolve, dateFormat, FieldTypeResolver());
}

FilterExpression FilterExpression::parse(const QString& text, const FieldResolver& resolve,
                                         const QString& dateFormat, const FieldTypeResolver& typeOf)
{
    FilterExpression expression;
    // A blank filter leaves the root empty, which matches every row.
    if (text.trimmed().isEmpty())
        return expression;
    expression.m_root = Parser(text, resolve, dateFormat, typeOf).parse();
    return expression;
}

bool FilterExpression::matches(const Cells& row) const
{
    // Only True accepts; False and Unknown both reject the row.
    return !m_root || m_root->eval(row) == Node::Truth::True;
}

bool FilterExpression::matches(const QList<QVariant>& row) const
{
    // The wrapper refers to row and lives only for this call.
    return matches(VariantCells(row));
}

bool FilterExpression::isEmpty() const
{
    return !m_root;
}

} // namespace db
