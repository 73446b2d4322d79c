#pragma once

#include <functional>
#include <optional>

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QVariant>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace db {
class Dataset;
}

namespace ui {

class DateEdit;
class Dialogs;

//! Ties edit boxes, multi-line boxes, combo boxes, check boxes and date edits to the fields of a
//! dataset's current row: they show the row, and a user's change is written into the row at once
//! (putting it into edit) and reported with userChanged().
class FieldBinder : public QObject
{
    Q_OBJECT

public:
    enum class Kind { Text, Integer, Number, Money };
    using LookupItems = std::function<QList<QPair<QVariant, QString>>()>;

    FieldBinder(db::Dataset& dataset, Dialogs& dialogs, QObject* parent = nullptr);

    void bind(QLineEdit* edit, const QString& field, Kind kind = Kind::Text);
    void bind(QPlainTextEdit* edit, const QString& field);
    //! Stores the combo box's text, picked from its list or typed when it is editable; for a numeric
    //! kind the number the text reads (a text that is no number is not written).
    void bind(QComboBox* combo, const QString& field, Kind kind = Kind::Text);
    //! Stores 1 when checked and 0 when not.
    void bind(QCheckBox* box, const QString& field);
    //! Stores the day, or NULL for the empty mask; a complete text that is no day is refused when
    //! the user leaves the box.
    void bind(DateEdit* edit, const QString& field);
    //! A combo box that lists texts and stores the key of the chosen one (NULL when its text is cleared
    //! or names no entry).
    void bindLookup(QComboBox* combo, const QString& field, LookupItems items);

    //! Fills the lookup lists again (after their source changed) and shows the current row.
    void reloadLookups();
    //! Shows the current row in every bound control.
    void refresh();
    //! Shows one field again.
    void refresh(const QString& field);

    //! Display text of a value as the bound kind shows it ("1.234,50" for money).
    static QString displayText(const QVariant& value, Kind kind);

signals:
    //! A change made by the user reached the dataset.
    void userChanged(const QString& field);

private:
    enum class Widget { Line, Plain, Combo, Check, Date, Lookup };
    struct Binding
    {
        QPointer<QWidget> widget;
        QString field;
        Widget type;
        Kind kind = Kind::Text;
        LookupItems items;
    };

    void show(const Binding& b);
    void write(const QString& field, const QVariant& value);
    void fillLookup(const Binding& b);
    //! Stores every change of \a line's text that is the user's, typed or set through the
    //! accessibility bus; \a owner is the combo box the line belongs to, if any.
    void watchText(QLineEdit* line, QComboBox* owner, std::function<void(const QString&)> store);
    //! True when writing \a value would leave the field as it is (an empty text and NULL are alike).
    static bool sameValue(const QVariant& stored, const QVariant& value);
    //! The value typed in a line edit of a numeric kind; nullopt when the text is not a number.
    static std::optional<QVariant> parse(const QString& text, Kind kind);

    db::Dataset& m_dataset;
    Dialogs& m_dialogs;
    QList<Binding> m_bindings;
    bool m_showing = false;
    bool m_writing = false;
    QHash<QObject*, int> m_listChanging; //!< combo boxes whose lists are being refilled
};

} // namespace ui
