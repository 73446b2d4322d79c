#include "ui/Controls.h"

#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

namespace ui {

QPushButton* commandButton(const QString& objectName, const QString& text, const QString& icon,
                           int minimumWidth)
{
    auto* b = new QPushButton(text);
    b->setObjectName(objectName);
    b->setAutoDefault(false);
    if (!icon.isEmpty() && QFile::exists(icon))
        b->setIcon(QIcon(icon));
    if (minimumWidth > 0)
        b->setMinimumWidth(minimumWidth);
    return b;
}

QLabel* captionLabel(const QString& text, QWidget* buddy)
{
    auto* l = new QLabel(text);
    l->setBuddy(buddy);
    return l;
}

} // namespace ui
