#pragma once

#include <functional>
#include <memory>

#include <QString>
#include <QVariant>

namespace report {

//! The small condition language of print-time rules and check boxes: placeholders ([Variable],
//! [Source.FIELD], [PAGE], [TOTALPAGES]), 'texts' (an apostrophe doubled inside), numbers, the comparisons
//! = <> < > <= >=, AND, OR, NOT and parentheses; keywords in any letter case.
//!
//! Two values compare as numbers when one of them is a number and the other is a number, a numeric
//! text, NULL or the empty text (these two count as 0); otherwise both compare as texts, NULL being
//! the empty text. A value used as a condition is true when it is a true comparison, a non-zero number
//! or a non-empty text.
class RuleExpression
{
public:
    //! Gives the value of a placeholder name ("PAGE", "Variable", "Source.FIELD").
    using Resolver = std::function<QVariant(const QString& name)>;

    RuleExpression();
    ~RuleExpression();
    RuleExpression(const RuleExpression&);
    RuleExpression& operator=(const RuleExpression&);

    //! Compiles \a text; throws db::DbError naming the text and the problem. Blank text gives an empty
    //! expression, which is always true.
    static RuleExpression parse(const QString& text);

    bool isEmpty() const { return !m_root; }
    const QString& text() const { return m_text; }
    //! Every placeholder name the expression reads, in order of appearance.
    QStringList names() const;

    QVariant evaluate(const Resolver& resolve) const;
    bool isTrue(const Resolver& resolve) const;

    struct Node;

private:
    QString m_text;
    std::shared_ptr<const Node> m_root;
};

} // namespace report
