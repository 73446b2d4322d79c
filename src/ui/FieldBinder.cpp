/*
 * Keeps Qt widgets and the fields of a dataset's current row in step, both ways. Each bind call
 * records a Binding (a guarded widget pointer, the field, the widget type, the kind and any lookup
 * source), connects the widget's change signal to write(), and shows the current value at once.
 * show() raises m_showing, so the signals that its own setText or setCurrentIndex calls emit are
 * not written back. write() raises m_writing, so the dataset's change signals do not reshow the
 * box the user is typing in. Dataset signals for a moved row, a reload, a state change or one
 * changed field drive refresh().
 */
#include "ui/FieldBinder.h"

#include <optional>

#include <QCheckBox>
#include <QComboBox>
#include <QAbstractItemModel>
#include <QDate>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>

#include "db/Dataset.h"
#include "ui/DateEdit.h"
#include "ui/Dialogs.h"
#include "ui/Guard.h"
#include "ui/NumberText.h"
#include "ui/WindowKeys.h"

namespace ui {

namespace {

// Built once, on the first call. Only the Number and Money kinds use it, for the decimal comma and
// the grouped thousands.
const QLocale& italiano()
{
    static const QLocale locale(QLocale::Italian, QLocale::Italy);
    return locale;
}

} // namespace

FieldBinder::FieldBinder(db::Dataset& dataset, Dialogs& dialogs, QObject* parent)
    : QObject(parent)
    , m_dataset(dataset)
    , m_dialogs(dialogs)
{
    // Skipped while write() is storing a value. Otherwise a Number box holding "1,50" would be
    // reshown as "1,5" under the user's cursor while they type.
    auto showAll = [this] {
        if (!m_writing)
            refresh();
    };
    connect(&m_dataset, &db::Dataset::currentChanged, this, showAll);
    connect(&m_dataset, &db::Dataset::reloaded, this, showAll);
    connect(&m_dataset, &db::Dataset::stateChanged, this, showAll);
    // A single changed field reshows only the bindings whose field name matches it, ignoring case.
    connect(&m_dataset, &db::Dataset::fieldChanged, this, [this](const QString& field) {
        if (!m_writing)
            refresh(field);
    });
}

// A null value gives an empty text for every kind. Money is fixed to two decimals with grouping,
// so 1234.5 becomes "1.234,50". Number uses up to 15 significant digits, so 2.5 becomes "2,5".
QString FieldBinder::displayText(const QVariant& value, Kind kind)
{
    if (value.isNull())
        return QString();
    switch (kind) {
    case Kind::Text:
        return value.toString();
    case Kind::Integer:
        return QString::number(value.toLongLong());
    case Kind::Number:
        return italiano().toString(value.toDouble(), 'g', 15);
    case Kind::Money:
        return italiano().toString(value.toDouble(), 'f', 2);
    }
    // Reached only for a Kind value outside the four that the switch names.
    return value.toString();
}

// Blank or whitespace-only text gives an engaged but null QVariant, which clears the field. This
// differs from nullopt, which means the text is not a number.
std::optional<QVariant> FieldBinder::parse(const QString& text, Kind kind)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QVariant();
    bool ok = false;
    if (kind == Kind::Integer) {
        // Integer text must be plain digits that fit an int. "1.000", or a value past the int
        // range, sets ok to false and gives nullopt.
        const int v = t.toInt(&ok);
        return ok ? std::optional<QVariant>(v) : std::nullopt;
    }
    const std::optional<double> v = parseNumber(t);
    return v ? std::optional<QVariant>(*v) : std::nullopt;
}

void FieldBinder::bind(QLineEdit* edit, const QString& field, Kind kind)
{
    // The binding is appended first, so the closing show(m_bindings.last()) shows this entry.
    m_bindings.append({edit, field, Widget::Line, kind, {}});
    // A Text box writes on every change of its text, including an empty text.
    watchText(edit, nullptr, [this, field, kind](const QString& text) {
        if (kind == Kind::Text) {
            write(field, text);
            return;
        }
        // A half-typed number ("1,") waits; the box is checked when the user leaves it.
        if (const auto value = parse(text, kind))
            write(field, *value);
    });
    // The check runs only for numeric kinds and only after the user changed the text. The modified
    // flag is cleared first, so a later editingFinished with no new typing checks nothing and
    // shows no second error.
    connect(edit, &QLineEdit::editingFinished, this, [this, edit, field, kind] {
        if (kind == Kind::Text || !edit->isModified())
            return;
        edit->setModified(false);
        // A refused text, such as "1,2,3", which neither locale reads, shows the message.
        // refresh(field) then puts back the text of the value still stored, and focus returns to
        // the box.
        if (!parse(edit->text(), kind)) {
            m_dialogs.error(notANumberMessage(edit->text()));
            noteRefusedInput();
            refresh(field);
            edit->setFocus();
            return;
        }
        // An accepted text is reformatted from the stored value. For example, Money typed as
        // "1234,5" is shown as "1.234,50".
        refresh(field);
    });
    show(m_bindings.last());
}

void FieldBinder::bind(QPlainTextEdit* edit, const QString& field)
{
    m_bindings.append({edit, field, Widget::Plain, Kind::Text, {}});
    // Unlike the line edits, this signal carries no text and does not go through watchText(), so
    // the m_showing check is made here.
    connect(edit, &QPlainTextEdit::textChanged, this, [this, edit, field] {
        if (!m_showing)
            write(field, edit->toPlainText());
    });
    show(m_bindings.last());
}

void FieldBinder::bind(QComboBox* combo, const QString& field, Kind kind)
{
    m_bindings.append({combo, field, Widget::Combo, kind, {}});
    // Shared by a pick from the list and by typed text. A numeric text that does not parse is
    // dropped without any message, because combo boxes get no check on leaving.
    auto store = [this, field, kind](const QString& text) {
        if (m_showing)
            return;
        if (kind == Kind::Text) {
            write(field, text);
            return;
        }
        if (const auto value = parse(text, kind))
            write(field, *value);
    };
    connect(combo, &QComboBox::textActivated, this, store);
    if (combo->isEditable())
        watchText(combo->lineEdit(), combo, store);
    show(m_bindings.last());
}

void FieldBinder::bind(QCheckBox* box, const QString& field)
{
    // show() tests value.toInt() == 1. Any other stored value, a null one included, shows the box
    // unchecked.
    m_bindings.append({box, field, Widget::Check, Kind::Integer, {}});
    // Toggled, not clicked: the accessibility bus's toggle action and the keyboard change the row alike.
    connect(box, &QCheckBox::toggled, this, [this, field](bool checked) { write(field, checked ? 1 : 0); });
    show(m_bindings.last());
}

void FieldBinder::bind(DateEdit* edit, const QString& field)
{
    m_bindings.append({edit, field, Widget::Date, Kind::Text, {}});
    // While typing, an empty mask stores NULL and a complete valid day stores a QDate. A partial
    // or impossible date writes nothing.
    watchText(edit, nullptr, [this, edit, field](const QString&) {
        if (edit->isEmptyMask())
            write(field, QVariant());
        else if (edit->date().isValid())
            write(field, edit->date());
    });
    // On leaving, a mask that is neither empty nor a valid day is refused. The stored value is
    // shown again and focus goes back.
    connect(edit, &QLineEdit::editingFinished, this, [this, edit, field] {
        if (edit->isEmptyMask() || edit->date().isValid())
            return;
        m_dialogs.error(QStringLiteral("'%1' non è una data valida.").arg(edit->maskedText()));
        noteRefusedInput();
        refresh(field);
        edit->setFocus();
    });
    show(m_bindings.last());
}

// The list is filled before anything is connected, so show() can find the stored key among the
// items' data.
void FieldBinder::bindLookup(QComboBox* combo, const QString& field, LookupItems items)
{
    m_bindings.append({combo, field, Widget::Lookup, Kind::Text, std::move(items)});
    fillLookup(m_bindings.last());
    // The chosen item's data, the key, is written, not its visible text.
    connect(combo, qOverload<int>(&QComboBox::activated), this, [this, combo, field](int index) {
        if (!m_showing)
            write(field, combo->itemData(index));
    });
    if (combo->isEditable()) {
        watchText(combo->lineEdit(), combo, [this, combo, field](const QString& text) {
            if (text.isEmpty()) {
                write(field, QVariant());
                return;
            }
            // A text that names no entry chooses nothing, whatever was chosen before.
            const int index = combo->findText(text, Qt::MatchFixedString);
            write(field, index >= 0 ? combo->itemData(index) : QVariant());
        });
    }
    show(m_bindings.last());
}

void FieldBinder::watchText(QLineEdit* line, QComboBox* owner, std::function<void(const QString&)> store)
{
    // Every change of the text counts, not only typed ones: the accessibility bus sets a box's text
    // as a program would. What the binder shows itself, and the text a combo box puts in its line while
    // its list is being refilled, are not the user's.
    if (owner && !m_listChanging.contains(owner)) {
        // Each combo box gets these model connections once. The counter goes up when rows are
        // about to be inserted or removed or the model reset, and down when that is done. A count
        // above zero means the list is being refilled, for instance inside fillLookup()'s clear()
        // and addItem().
        m_listChanging.insert(owner, 0);
        QAbstractItemModel* model = owner->model();
        auto begin = [this, owner] { ++m_listChanging[owner]; };
        auto end = [this, owner] { --m_listChanging[owner]; };
        connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, begin);
        connect(model, &QAbstractItemModel::rowsInserted, this, end);
        connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, begin);
        connect(model, &QAbstractItemModel::rowsRemoved, this, end);
        connect(model, &QAbstractItemModel::modelAboutToBeReset, this, begin);
        connect(model, &QAbstractItemModel::modelReset, this, end);
        // The entry goes with the combo box, so a later combo box at the same address starts with
        // a fresh count and its own connections.
        connect(owner, &QObject::destroyed, this, [this, owner] { m_listChanging.remove(owner); });
    }
    connect(line, &QLineEdit::textChanged, this, [this, owner, store = std::move(store)](const QString& text) {
        if (m_showing || (owner && m_listChanging.value(owner) > 0))
            return;
        store(text);
    });
}

// A null value and an empty string count as equal. A stored NULL against a typed "" gives true, so
// nothing is written. Otherwise the two QVariants are compared as they are.
bool FieldBinder::sameValue(const QVariant& stored, const QVariant& value)
{
    const bool storedEmpty = stored.isNull() || (stored.metaType().id() == QMetaType::QString && stored.toString().isEmpty());
    const bool valueEmpty = value.isNull() || (value.metaType().id() == QMetaType::QString && value.toString().isEmpty());
    if (storedEmpty || valueEmpty)
        return storedEmpty == valueEmpty;
    return stored == value;
}

// m_showing is raised while the list is cleared and refilled, so activated and textChanged write
// nothing. Its previous value is then restored, because this may run inside show().
void FieldBinder::fillLookup(const Binding& b)
{
    auto* combo = qobject_cast<QComboBox*>(b.widget.data());
    if (!combo || !b.items)
        return;
    const bool was = m_showing;
    m_showing = true;
    combo->clear();
    for (const auto& [key, text] : b.items())
        combo->addItem(text, key);
    m_showing = was;
}

// Refilling clears each combo box's selection, so the current row is shown again afterwards.
void FieldBinder::reloadLookups()
{
    for (const Binding& b : m_bindings)
        if (b.type == Widget::Lookup)
            fillLookup(b);
    refresh();
}

void FieldBinder::refresh()
{
    for (const Binding& b : m_bindings)
        show(b);
}

void FieldBinder::refresh(const QString& field)
{
    for (const Binding& b : m_bindings)
        if (b.field.compare(field, Qt::CaseInsensitive) == 0)
            show(b);
}

// A destroyed widget leaves a null QPointer and is skipped, but its binding stays in the list.
// When the dataset is closed, every widget shows the empty value.
void FieldBinder::show(const Binding& b)
{
    if (!b.widget)
        return;
    const QVariant value = m_dataset.isOpen() ? m_dataset.value(b.field) : QVariant();
    const bool was = m_showing;
    m_showing = true;
    switch (b.type) {
    case Widget::Line: {
        auto* edit = static_cast<QLineEdit*>(b.widget.data());
        const QString text = displayText(value, b.kind);
        // Text is set only when it differs. A box that already shows the right text keeps its
        // cursor and undo history.
        if (edit->text() != text)
            edit->setText(text);
        break;
    }
    case Widget::Plain: {
        auto* edit = static_cast<QPlainTextEdit*>(b.widget.data());
        const QString text = value.toString();
        if (edit->toPlainText() != text)
            edit->setPlainText(text);
        break;
    }
    case Widget::Combo: {
        auto* combo = static_cast<QComboBox*>(b.widget.data());
        const QString text = displayText(value, b.kind);
        // An editable combo shows the text even when no item matches it. A non-editable one gets
        // index -1 and shows nothing.
        const int index = combo->findText(text, Qt::MatchExactly);
        if (combo->isEditable()) {
            if (index >= 0)
                combo->setCurrentIndex(index);
            combo->setEditText(text);
        } else {
            combo->setCurrentIndex(index);
        }
        break;
    }
    case Widget::Check:
        static_cast<QCheckBox*>(b.widget.data())->setChecked(value.toInt() == 1);
        break;
    case Widget::Date:
        // A null or non-date value converts to an invalid QDate.
        static_cast<DateEdit*>(b.widget.data())->setDate(value.toDate());
        break;
    case Widget::Lookup: {
        auto* combo = static_cast<QComboBox*>(b.widget.data());
        int index = -1;
        // Keys are compared as strings, so a key of 5 matches a stored "5". A null value matches
        // no item, which leaves index -1 and clears an editable combo's text.
        if (!value.isNull()) {
            for (int i = 0; i < combo->count(); ++i) {
                if (combo->itemData(i).toString() == value.toString()) {
                    index = i;
                    break;
                }
            }
        }
        combo->setCurrentIndex(index);
        if (combo->isEditable() && index < 0)
            combo->setEditText(QString());
        break;
    }
    }
    m_showing = was;
}

// Values produced by show() are ignored. The same-value skip applies only when a current record
// exists.
void FieldBinder::write(const QString& field, const QVariant& value)
{
    if (m_showing)
        return;
    // Writing what the row already holds would put it into edit and count as a change for nothing.
    if (m_dataset.isOpen() && m_dataset.recordIndex() >= 0 && sameValue(m_dataset.value(field), value))
        return;
    // guard() shows any error and returns false. m_writing is reset before the exception is
    // rethrown, so a failed write does not leave the dataset's signals ignored. userChanged is
    // emitted only after a successful write.
    const bool ok = guard(m_dialogs, [&] {
        m_writing = true;
        try {
            m_dataset.setValue(field, value);
        } catch (...) {
            m_writing = false;
            throw;
        }
        m_writing = false;
    });
    if (ok)
        emit userChanged(field);
}

} // namespace ui
