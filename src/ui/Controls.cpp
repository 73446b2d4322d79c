#include "ui/Controls.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ui/LazyIcon.h"

namespace ui {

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
