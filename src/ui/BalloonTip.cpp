/*
 * Shows a balloon notice that points at a control. showAt stores the target and texts, then
 * place() sizes the window, chooses whether the tail points up or down, positions the window and
 * masks it to outline(). paintEvent() draws the same outline, then the icon, title and text into
 * the rectangles that place() worked out, so place() must run before any paint. watch() puts event
 * filters on the owner window and the target: they re-place the balloon when either moves or
 * resizes, and hide it when either hides or closes. Hiding always removes those filters.
 */
#include "ui/BalloonTip.h"

#include <algorithm>

#include <QBitmap>
#include <QEvent>
#include <QFontMetrics>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStyle>

namespace ui {

namespace {

// Pixel sizes of the layout: outer margin, icon side, gap between icon and title, and corner
// radius.
constexpr int kMargin = 8;
constexpr int kIcon = 16;
constexpr int kGap = 6;
constexpr int kRadius = 6;
constexpr int kTail = 10;      // height of the tail
constexpr int kTailBase = 14;  // width of the tail where it meets the body
constexpr int kTailInset = 24; // the tail's tip, from the balloon's left edge
constexpr int kTargetInset = 20;

// Takes the font by value and returns a bold copy, so the widget's own font stays as it is.
// place() and paintEvent() both use it, so the title is drawn at the size it was measured.
QFont boldOf(QFont font)
{
    font.setBold(true);
    return font;
}

} // namespace

// Parented to the owner's top-level window, so the balloon is destroyed with that window.
BalloonTip::BalloonTip(QWidget* owner)
    : QWidget(owner ? owner->window() : nullptr,
              Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("BalloonTip"));
    // A notice beside the control being typed in: it must never take the keyboard from it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFixedWidth(kWidth);
}

BalloonTip::~BalloonTip()
{
    watch(false);
}

void BalloonTip::showAt(QWidget* target, const QString& title, const QString& text)
{
    if (!target) {
        hide();
        return;
    }
    // The filters come off the old target before m_target changes; otherwise the old target would
    // keep moving or hiding this balloon.
    watch(false);
    m_target = target;
    m_title = title;
    m_text = text;
    setAccessibleName(title);
    setAccessibleDescription(text);
    // Placed before it is shown, so the window first appears already sized and shaped.
    place();
    watch(true);
    show();
    raise();
    update();
}

void BalloonTip::place()
{
    if (!m_target)
        return;

    const int inner = kWidth - 2 * kMargin;
    const int titleLeft = kMargin + kIcon + kGap;
    const QFontMetrics titleMetrics(boldOf(font()));
    // A height of 10000 leaves word wrap unbounded. The title is narrower than the text because
    // the icon sits to its left.
    const QRect titleBox = titleMetrics.boundingRect(QRect(0, 0, kWidth - kMargin - titleLeft, 10000),
                                                     Qt::TextWordWrap, m_title);
    const QRect textBox = fontMetrics().boundingRect(QRect(0, 0, inner, 10000), Qt::TextWordWrap, m_text);
    const int headHeight = std::max(kIcon, titleBox.height());
    // Example: a one-line title 15 px high and two text lines of 30 px give headHeight 16 and body
    // 8+16+3+30+8 = 65, so height is 75.
    const int bodyHeight = kMargin + headHeight + kGap / 2 + textBox.height() + kMargin;
    const int height = bodyHeight + kTail;

    // The tip touches the control near its left end, where the user's eye already is.
    const QRect target(m_target->mapToGlobal(QPoint(0, 0)), m_target->size());
    const int tipX = target.left() + std::min(kTargetInset, target.width() / 2);
    QRect screen = m_target->screen() ? m_target->screen()->availableGeometry() : QRect();
    // The balloon sits below the target, tail up, unless a known screen has no room below.
    m_tailUp = screen.isEmpty() || target.bottom() + height <= screen.bottom();
    int left = tipX - kTailInset;
    if (!screen.isEmpty())
        left = std::clamp(left, screen.left(), std::max(screen.left(), screen.right() + 1 - kWidth));
    // Example: tipX 100 and left 76 give 24. The range 6 to 180 keeps the tail's base off the
    // rounded corners.
    m_tailX = std::clamp(tipX - left, kRadius, kWidth - kRadius - kTailBase);
    // QRect::bottom() is the last pixel row, so +1 starts just under the target.
    const int top = m_tailUp ? target.bottom() + 1 : target.top() - height;

    const int bodyTop = m_tailUp ? kTail : 0;
    m_titleRect = QRect(titleLeft, bodyTop + kMargin + (headHeight - titleBox.height()) / 2,
                        kWidth - kMargin - titleLeft, titleBox.height());
    m_textRect = QRect(kMargin, bodyTop + kMargin + headHeight + kGap / 2, inner, textBox.height());

    setFixedSize(kWidth, height);
    move(left, top);

    // The window takes the balloon's own shape, so what lies around the tail stays visible.
    QBitmap shape(size());
    shape.fill(Qt::color0);
    QPainter painter(&shape);
    painter.setPen(QPen(Qt::color1, 1));
    painter.setBrush(Qt::color1);
    painter.drawPath(outline());
    painter.end();
    setMask(shape);
}

QPainterPath BalloonTip::outline() const
{
    const int bodyTop = m_tailUp ? kTail : 0;
    // The width and height are one less so the 1-pixel pen stays inside the widget.
    const QRectF body(0, bodyTop, width() - 1, height() - kTail - 1);
    QPainterPath balloon;
    balloon.addRoundedRect(body, kRadius, kRadius);
    QPainterPath tail;
    if (m_tailUp) {
        tail.moveTo(m_tailX, 0);
        // The tail's base reaches one pixel into the body, so the two shapes overlap and unite
        // into a single outline.
        tail.lineTo(m_tailX, bodyTop + 1);
        tail.lineTo(m_tailX + kTailBase, bodyTop + 1);
    } else {
        tail.moveTo(m_tailX, height() - 1);
        tail.lineTo(m_tailX, body.bottom() - 1);
        tail.lineTo(m_tailX + kTailBase, body.bottom() - 1);
    }
    tail.closeSubpath();
    return balloon.united(tail);
}

void BalloonTip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::ToolTipText).lighter(300), 1));
    painter.setBrush(palette().color(QPalette::ToolTipBase));
    painter.drawPath(outline());

    const int bodyTop = m_tailUp ? kTail : 0;
    const QIcon icon = style()->standardIcon(QStyle::SP_MessageBoxInformation, nullptr, this);
    const int iconTop = m_titleRect.top() + (m_titleRect.height() - kIcon) / 2;
    // Keeps the icon below the top margin when a title shorter than the icon would centre it
    // higher.
    icon.paint(&painter, QRect(kMargin, std::max(bodyTop + kMargin, iconTop), kIcon, kIcon));

    painter.setPen(palette().color(QPalette::ToolTipText));
    painter.setFont(boldOf(font()));
    painter.drawText(m_titleRect, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter, m_title);
    painter.setFont(font());
    painter.drawText(m_textRect, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, m_text);
}

void BalloonTip::mousePressEvent(QMouseEvent* event)
{
    // Read and done with: a click puts it away, as such notices do everywhere.
    event->accept();
    hide();
}

void BalloonTip::hideEvent(QHideEvent* event)
{
    watch(false);
    QWidget::hideEvent(event);
}

bool BalloonTip::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
        // A hidden balloon is not re-placed.
        if (isVisible())
            place();
        break;
    case QEvent::Hide:
    case QEvent::Close:
        // A balloon left behind by a window that went would point at nothing.
        hide();
        break;
    default:
        break;
    }
    // Events are only watched, never consumed, so the window and target still receive them.
    return QWidget::eventFilter(watched, event);
}

void BalloonTip::watch(bool on)
{
    QWidget* owner = parentWidget();
    for (QWidget* w : {owner, m_target.data()}) {
        if (!w)
            continue;
        if (on)
            w->installEventFilter(this);
        else
            w->removeEventFilter(this);
    }
}

} // namespace ui
