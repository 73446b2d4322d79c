// The editable box whose completion is set up on first use completes what is typed exactly as a combo
// box made editable by Qt, whether the keys reach the focused box or its line directly.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "ui/Controls.h"

namespace {

const QStringList kPagamenti = {QStringLiteral("Bonifico bancario"), QStringLiteral("Contanti"),
                                QStringLiteral("Rimessa Diretta"), QStringLiteral("Ri.Ba. 30/60gg")};

struct Typed
{
    QString text;
    QString selected;
    int index;
};

//! Types \a keys into a box of its own in a shown window, by way of the focus or straight into its line.
Typed type(bool ours, bool throughFocus, const QString& keys)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* other = new QLineEdit;
    auto* combo = new QComboBox;
    if (ours)
        ui::makeEditable(combo);
    else
        combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->addItems(kPagamenti);
    combo->setCurrentIndex(-1);
    layout->addWidget(other);
    layout->addWidget(combo);
    window.show();
    QApplication::setActiveWindow(&window);
    if (!QTest::qWaitForWindowActive(&window))
        return {};
    other->setFocus();
    if (throughFocus) {
        combo->setFocus();
        QTest::keyClicks(combo, keys);
    } else {
        QTest::keyClicks(combo->lineEdit(), keys);
    }
    return {combo->lineEdit()->text(), combo->lineEdit()->selectedText(), combo->currentIndex()};
}

} // namespace

TEST(MakeEditable, CompletesAsAnEditableComboBox)
{
    for (const bool throughFocus : {true, false}) {
        for (const QString& keys : {QStringLiteral("ri"), QStringLiteral("RIM"), QStringLiteral("c"),
                                    QStringLiteral("Ri.B"), QStringLiteral("x"), QStringLiteral("bonifico bancario")}) {
            const Typed ours = type(true, throughFocus, keys);
            const Typed qt = type(false, throughFocus, keys);
            SCOPED_TRACE(keys.toStdString() + (throughFocus ? " (focus)" : " (line)"));
            EXPECT_EQ(ours.text, qt.text);
            EXPECT_EQ(ours.selected, qt.selected);
            EXPECT_EQ(ours.index, qt.index);
        }
    }
    // What the comparison rests on: Qt's own box completes inline.
    const Typed qt = type(false, true, QStringLiteral("rim"));
    EXPECT_EQ(qt.text, QStringLiteral("rimessa Diretta"));
    EXPECT_EQ(qt.selected, QStringLiteral("essa Diretta"));
}

TEST(MakeEditable, BoxIsEditableAtOnceAndItsLineNamedByTheCaption)
{
    QComboBox combo;
    ui::makeEditable(&combo);
    ASSERT_TRUE(combo.isEditable());
    ASSERT_NE(combo.lineEdit(), nullptr);
    // Typed text reaches the box as with Qt's editable box, before any completion was set up.
    combo.lineEdit()->setText(QStringLiteral("Esente"));
    EXPECT_EQ(combo.currentText(), QStringLiteral("Esente"));
    ui::captionLabel(QStringLiteral("Aliquota:"), &combo);
    EXPECT_EQ(combo.lineEdit()->accessibleName(), QStringLiteral("Aliquota:"));
}
