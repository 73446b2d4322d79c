#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QPainterPath;

namespace ui {

//! A balloon-shaped notice with an information icon, a bold title and a text, 200 pixels wide, whose tail
//! points at a control. It stays until the program hides it (or the user clicks it), never takes the
//! focus, follows its window when that moves and hides with it. It belongs to the window it was made
//! for, so it goes when that window goes.
class BalloonTip final : public QWidget
{
    Q_OBJECT

public:
    //! A hidden balloon for the window of \a owner.
    explicit BalloonTip(QWidget* owner);
    ~BalloonTip() override;
    BalloonTip(const BalloonTip&) = delete;
    BalloonTip& operator=(const BalloonTip&) = delete;

    //! Shows \a title and \a text pointing at \a target, a control of the owner's window: under it, or
    //! above it when the screen has no room below.
    void showAt(QWidget* target, const QString& title, const QString& text);

    bool isShown() const { return isVisible(); }
    QString title() const { return m_title; }
    QString text() const { return m_text; }
    //! The control the balloon points at; null when hidden.
    QWidget* target() const { return m_target; }

    //! Width of every balloon, tail included.
    static constexpr int kWidth = 200;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    //! Places the balloon at its target and shapes it, tail up or down.
    void place();
    QPainterPath outline() const;
    void watch(bool on);

    QPointer<QWidget> m_target;
    QString m_title;
    QString m_text;
    bool m_tailUp = true;
    int m_tailX = 0;
    QRect m_titleRect;
    QRect m_textRect;
};

} // namespace ui
