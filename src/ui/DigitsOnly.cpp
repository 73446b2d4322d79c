/*
 * Limits an editable combo box to digits in two layers. An event filter on the box and its line
 * swallows printable non-digit keys, and also backspace when that is turned off. The validator
 * catches text arriving other ways: it accepts all digits or an exact list entry, and leaves text
 * that only deletes characters from the previous text as Intermediate. m_previous follows each
 * change of the line's text.
 */
#include "ui/DigitsOnly.h"

#include <algorithm>

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QValidator>

namespace ui {

namespace {

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

class DigitsValidator final : public QValidator
{
public:
    DigitsValidator(QComboBox* box, bool backspace)
        : QValidator(box)
        , m_backspace(backspace)
    {
        // Updated after each change, so validate compares the new input with the text before it.
        connect(box->lineEdit(), &QLineEdit::textChanged, this, [this](const QString& t) { m_previous = t; });
        // An editable box hands its keys straight to its line, past the line's filters: watch both.
        box->installEventFilter(this);
        box->lineEdit()->installEventFilter(this);
    }

    State validate(QString& input, int&) const override
    {
        // Empty text passes too: all_of over no characters is true.
        if (std::all_of(input.cbegin(), input.cend(), isDigit))
            return Acceptable;
        if (auto* box = qobject_cast<QComboBox*>(parent()); box && box->findText(input, Qt::MatchExactly) >= 0)
            return Acceptable;
        // Intermediate lets a listed word be shortened letter by letter; anything else that adds
        // non-digits is refused.
        return onlyRemoved(input) ? Intermediate : Invalid;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Returning true swallows the key.
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Backspace)
            return !m_backspace;
        const QString text = key->text();
        // Digits, control keys and navigation keys pass; only printable non-digits are dropped.
        return !text.isEmpty() && text.at(0).isPrint() && !isDigit(text.at(0));
    }

private:
    //! True when \a input is the previous text with characters taken away and none added.
    bool onlyRemoved(const QString& input) const
    {
        // A greedy subsequence check: with previous "abc" and input "ac", 'a' and 'c' match, j
        // reaches 2 and the result is true.
        if (input.size() >= m_previous.size())
            return false;
        qsizetype j = 0;
        for (qsizetype i = 0; i < m_previous.size() && j < input.size(); ++i)
            if (m_previous.at(i) == input.at(j))
                ++j;
        return j == input.size();
    }

    bool m_backspace;
    QString m_previous;
};

} // namespace

void acceptDigitsOnly(QComboBox* box, bool backspace)
{
    box->setValidator(new DigitsValidator(box, backspace));
}

} // namespace ui
