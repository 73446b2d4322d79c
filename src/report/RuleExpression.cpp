/*
 * Parses a rule condition into a tree of Nodes by recursive descent, then evaluates the tree
 * against a resolver that supplies the value of each bracketed name. Precedence runs from OR
 * (lowest) through AND and NOT down to a single comparison between two operands. Any syntax error
 * throws db::DbError carrying the whole expression text and a position counted from 1. A blank
 * text gets no tree and counts as true.
 */
#include "report/RuleExpression.h"

#include <optional>

#include <QLocale>
#include <QStringList>

#include "db/DbError.h"
#include "db/Values.h"

namespace report {

// Literals use literal and names use name. Not uses only left, and every other operator uses both
// left and right.
struct RuleExpression::Node
{
    enum class Op { Literal, Name, Not, And, Or, Equal, NotEqual, Less, Greater, LessEqual, GreaterEqual };
    Op op = Op::Literal;
    QVariant literal;
    QString name;
    std::unique_ptr<Node> left;
    std::unique_ptr<Node> right;
};

namespace {

using Node = RuleExpression::Node;
using Op = Node::Op;

bool isNull(const QVariant& v)
{
    // An invalid QVariant and a null one are both treated as null.
    return !v.isValid() || v.isNull();
}

QString asText(const QVariant& v)
{
    if (isNull(v))
        return QString();
    // Doubles print in the C locale in their shortest form, so 2.5 gives "2.5" and 3.0 gives "3".
    if (v.typeId() == QMetaType::Double)
        return QLocale::c().toString(v.toDouble(), 'f', QLocale::FloatingPointShortest);
    return v.toString();
}

// The number a value stands for when it meets a number; nothing when it is a text that is not one.
std::optional<double> asNumber(const QVariant& v)
{
    if (db::isNumber(v))
        return v.toDouble();
    const QString text = asText(v).trimmed();
    // A blank or null value counts as 0, so an empty field equals the number 0.
    if (text.isEmpty())
        return 0.0;
    bool ok = false;
    const double number = QLocale::c().toDouble(text, &ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

bool truth(const QVariant& v)
{
    // Null is false and a bool is itself. A value for which db::isNumber holds is true when
    // non-zero; any other value is true when its text is not empty.
    if (isNull(v))
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (db::isNumber(v))
        return v.toDouble() != 0.0;
    return !asText(v).isEmpty();
}

int compareValues(const QVariant& a, const QVariant& b)
{
    // The comparison is numeric only when both sides convert: the number 10 against the text '9'
    // gives 1, while plain text order would put "10" first. If either side fails to convert, the
    // case-sensitive text comparison decides instead.
    if (db::isNumber(a) || db::isNumber(b)) {
        const auto x = asNumber(a);
        const auto y = asNumber(b);
        if (x && y)
            return *x < *y ? -1 : (*x > *y ? 1 : 0);
    }
    const int c = QString::compare(asText(a), asText(b));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

QVariant eval(const Node& n, const RuleExpression::Resolver& resolve)
{
    switch (n.op) {
    case Op::Literal:
        return n.literal;
    case Op::Name:
        return resolve(n.name);
    case Op::Not:
        return !truth(eval(*n.left, resolve));
    case Op::And:
        // && and || short-circuit, so the right side is not resolved when the left already decides
        // the result.
        return truth(eval(*n.left, resolve)) && truth(eval(*n.right, resolve));
    case Op::Or:
        return truth(eval(*n.left, resolve)) || truth(eval(*n.right, resolve));
    default:
        break;
    }
    // Both operands are resolved before the comparison.
    const int c = compareValues(eval(*n.left, resolve), eval(*n.right, resolve));
    switch (n.op) {
    case Op::Equal:
        return c == 0;
    case Op::NotEqual:
        return c != 0;
    case Op::Less:
        return c < 0;
    case Op::Greater:
        return c > 0;
    case Op::LessEqual:
        return c <= 0;
    case Op::GreaterEqual:
        return c >= 0;
    default:
        return QVariant();
    }
}

// Visits each node before its children and left before right, so names come in reading order and
// duplicates are kept.
void collectNames(const Node* n, QStringList& names)
{
    if (!n)
        return;
    if (n->op == Op::Name)
        names << n->name;
    collectNames(n->left.get(), names);
    collectNames(n->right.get(), names);
}

// Holds a reference to the text, so the parser must not outlive that string. m_pos indexes the
// next unread character.
class Parser
{
public:
    explicit Parser(const QString& text)
        : m_text(text)
    {
    }

    std::unique_ptr<Node> parseAll()
    {
        auto root = parseOr();
        skipBlanks();
        // Anything but blanks left over is an error. For example, '[a] = 1 2' fails at position 9.
        if (m_pos < m_text.size())
            fail(QStringLiteral("testo inatteso alla posizione %1").arg(m_pos + 1));
        return root;
    }

private:
    [[noreturn]] void fail(const QString& problem) const
    {
        throw db::DbError(QStringLiteral("Espressione non valida nel modello di stampa"),
                          QStringLiteral("%1: %2").arg(m_text, problem));
    }

    void skipBlanks()
    {
        while (m_pos < m_text.size() && m_text.at(m_pos).isSpace())
            ++m_pos;
    }

    // Matches a keyword as a whole word, without regard to case.
    bool keyword(const QString& word)
    {
        skipBlanks();
        // A keyword followed by a letter, digit or underscore does not match, so 'ORDER' is not
        // read as OR. Leading blanks are skipped even when the match fails.
        if (m_text.mid(m_pos, word.size()).compare(word, Qt::CaseInsensitive) != 0)
            return false;
        const qsizetype after = m_pos + word.size();
        if (after < m_text.size() &&
            (m_text.at(after).isLetterOrNumber() || m_text.at(after) == QLatin1Char('_')))
            return false;
        m_pos = after;
        return true;
    }

    bool symbol(const QString& s)
    {
        skipBlanks();
        // Symbols match exactly, with case mattering.
        if (!m_text.mid(m_pos).startsWith(s))
            return false;
        m_pos += s.size();
        return true;
    }

    static std::unique_ptr<Node> binary(Op op, std::unique_ptr<Node> l, std::unique_ptr<Node> r)
    {
        auto n = std::make_unique<Node>();
        n->op = op;
        n->left = std::move(l);
        n->right = std::move(r);
        return n;
    }

    std::unique_ptr<Node> parseOr()
    {
        auto left = parseAnd();
        while (keyword(QStringLiteral("OR")))
            left = binary(Op::Or, std::move(left), parseAnd());
        return left;
    }

    std::unique_ptr<Node> parseAnd()
    {
        auto left = parseNot();
        while (keyword(QStringLiteral("AND")))
            left = binary(Op::And, std::move(left), parseNot());
        return left;
    }

    std::unique_ptr<Node> parseNot()
    {
        // NOT can repeat and covers a whole comparison, so 'NOT [a] = 1' means NOT ([a] = 1).
        if (keyword(QStringLiteral("NOT")))
            return binary(Op::Not, parseNot(), nullptr);
        return parseComparison();
    }

    std::unique_ptr<Node> parseComparison()
    {
        auto left = parseOperand();
        // Two-character operators first, so "<=" is not read as "<" followed by "=".
        static const struct
        {
            const char* text;
            Op op;
        } operators[] = {{"<>", Op::NotEqual}, {"<=", Op::LessEqual}, {">=", Op::GreaterEqual},
                         {"=", Op::Equal},     {"<", Op::Less},       {">", Op::Greater}};
        // Only one comparison is read, so in '[a] < [b] < [c]' the text '< [c]' is left unread and
        // parseAll fails.
        for (const auto& o : operators) {
            if (symbol(QString::fromLatin1(o.text)))
                return binary(o.op, std::move(left), parseOperand());
        }
        return left;
    }

    std::unique_ptr<Node> parseOperand()
    {
        skipBlanks();
        if (m_pos >= m_text.size())
            fail(QStringLiteral("l'espressione finisce troppo presto"));
        const QChar c = m_text.at(m_pos);
        auto n = std::make_unique<Node>();
        if (c == QLatin1Char('(')) {
            ++m_pos;
            // Parentheses restart at the lowest precedence, and no Node is made for them.
            auto inner = parseOr();
            if (!symbol(QStringLiteral(")")))
                fail(QStringLiteral("manca la parentesi chiusa"));
            return inner;
        }
        if (c == QLatin1Char('[')) {
            const qsizetype close = m_text.indexOf(QLatin1Char(']'), m_pos);
            if (close < 0)
                fail(QStringLiteral("manca la parentesi quadra chiusa"));
            n->op = Op::Name;
            // The name is whatever lies before the first ']', trimmed, with its case kept: '[
            // Src.F ]' gives 'Src.F'.
            n->name = m_text.mid(m_pos + 1, close - m_pos - 1).trimmed();
            if (n->name.isEmpty())
                fail(QStringLiteral("nome vuoto tra parentesi quadre"));
            m_pos = close + 1;
            return n;
        }
        if (c == QLatin1Char('\'')) {
            QString value;
            ++m_pos;
            for (;;) {
                if (m_pos >= m_text.size())
                    fail(QStringLiteral("manca l'apice di chiusura"));
                if (m_text.at(m_pos) == QLatin1Char('\'')) {
                    // A doubled quote stands for one quote, so 'it''s' gives it's.
                    if (m_pos + 1 < m_text.size() && m_text.at(m_pos + 1) == QLatin1Char('\'')) {
                        value += QLatin1Char('\'');
                        m_pos += 2;
                        continue;
                    }
                    ++m_pos;
                    break;
                }
                value += m_text.at(m_pos++);
            }
            n->literal = value;
            return n;
        }
        // A leading '-' or '.' starts a number, and only digits and dots may follow. The whole
        // span must convert, so '1.2.3', a lone '-' and '- 1' all fail, and '1e3' leaves 'e3'
        // unread.
        if (c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('.')) {
            qsizetype end = m_pos + 1;
            while (end < m_text.size() && (m_text.at(end).isDigit() || m_text.at(end) == QLatin1Char('.')))
                ++end;
            bool ok = false;
            const double number = QLocale::c().toDouble(m_text.mid(m_pos, end - m_pos), &ok);
            if (!ok)
                fail(QStringLiteral("numero non valido alla posizione %1").arg(m_pos + 1));
            m_pos = end;
            n->literal = number;
            return n;
        }
        // These are tried last, so any other bare word, such as an unbracketed field name, fails.
        if (keyword(QStringLiteral("TRUE"))) {
            n->literal = true;
            return n;
        }
        if (keyword(QStringLiteral("FALSE"))) {
            n->literal = false;
            return n;
        }
        fail(QStringLiteral("valore atteso alla posizione %1").arg(m_pos + 1));
    }

    const QString& m_text;
    qsizetype m_pos = 0;
};

} // namespace

RuleExpression::RuleExpression() = default;
RuleExpression::~RuleExpression() = default;
RuleExpression::RuleExpression(const RuleExpression&) = default;
RuleExpression& RuleExpression::operator=(const RuleExpression&) = default;

RuleExpression RuleExpression::parse(const QString& text)
{
    RuleExpression e;
    e.m_text = text;
    // The text is kept as given even when it is blank and no tree is built.
    if (text.trimmed().isEmpty())
        return e;
    Parser parser(text);
    e.m_root = parser.parseAll();
    return e;
}

QStringList RuleExpression::names() const
{
    QStringList names;
    collectNames(m_root.get(), names);
    return names;
}

QVariant RuleExpression::evaluate(const Resolver& resolve) const
{
    // With no tree the result is true, so an empty condition always applies.
    return m_root ? eval(*m_root, resolve) : QVariant(true);
}

bool RuleExpression::isTrue(const Resolver& resolve) const
{
    // A parsed condition holds when its result is truthy by the rules of truth().
    return !m_root || truth(eval(*m_root, resolve));
}

} // namespace report
