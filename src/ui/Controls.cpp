#include "ui/Controls.h"

#include <QComboBox>
#include <QCompleter>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "ui/LazyIcon.h"

namespace ui {

namespace {

//! Installs the completion of an editable box's items on its line the first time the line is focused or
//! gets a key, before the line handles that event.
class CompletionOnFirstUse : public QObject
{
public:
    explicit CompletionOnFirstUse(QComboBox* combo) : QObject(combo->lineEdit()), m_combo(combo) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::FocusIn || type == QEvent::KeyPress || type == QEvent::InputMethod ||
            type == QEvent::ShortcutOverride) {
            install();
            watched->removeEventFilter(this);
            m_combo->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    void install()
    {
        QLineEdit* line = m_combo->lineEdit();
        if (!line || line->completer())
            return;
        // What an editable combo box sets up on its own.
        auto* completer = new QCompleter(m_combo->model(), line);
        completer->setCaseSensitivity(Qt::CaseInsensitive);
        completer->setCompletionMode(QCompleter::InlineCompletion);
        completer->setCompletionColumn(m_combo->modelColumn());
        m_combo->setCompleter(completer);
    }

    QComboBox* m_combo;
};

} // namespace

void makeEditable(QComboBox* combo)
{
    if (combo->isEditable())
        return;
    // A combo box gives its new line a completer of its own unless the line has one: a shared stand-in
    // keeps it from doing so, and is taken off again at once.
    static QPointer<QCompleter> standIn;
    if (!standIn)
        standIn = new QCompleter(QCoreApplication::instance());
    auto* line = new QLineEdit;
    line->setPalette(combo->palette());
    line->setCompleter(standIn);
    combo->setLineEdit(line);
    line->setCompleter(nullptr);
    auto* filter = new CompletionOnFirstUse(combo);
    line->installEventFilter(filter);
    combo->installEventFilter(filter);
}

QPushButton* commandButton(const QString& objectName, const QString& text, const QString& icon,
                           int minimumWidth)
{
    auto* b = new QPushButton(text);
    b->setObjectName(objectName);
    b->setAutoDefault(false);
    if (!icon.isEmpty() && QFile::exists(icon))
        b->setIcon(lazyIcon(icon));
    if (minimumWidth > 0)
        b->setMinimumWidth(minimumWidth);
    return b;
}

QLabel* captionLabel(const QString& text, QWidget* buddy)
{
    auto* l = new QLabel(text);
    l->setBuddy(buddy);
    // The line of an editable box is a control of its own on the accessibility bus.
    if (auto* combo = qobject_cast<QComboBox*>(buddy); combo && combo->lineEdit())
        combo->lineEdit()->setAccessibleName(text);
    return l;
}

void nameControl(QWidget* control, const QString& name)
{
    control->setAccessibleName(name);
    if (auto* combo = qobject_cast<QComboBox*>(control); combo && combo->lineEdit())
        combo->lineEdit()->setAccessibleName(name);
}

} // namespace ui
