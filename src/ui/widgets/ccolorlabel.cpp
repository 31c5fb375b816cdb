// The colour label.
#include "ui/widgets/ccolorlabel.h"

#include <QDesktopServices>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QTimer>
#include <QUrl>

CColorLabel::CColorLabel(QWidget* parent) : CColorLabel(QString(), parent)
{
}

CColorLabel::CColorLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent), m_text(palette().color(QPalette::WindowText)),
      m_background(palette().color(QPalette::Button))
{
    setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    setAutoFillBackground(true);
    applyPalette(m_background);
    m_opener = [](const QString& address) { QDesktopServices::openUrl(QUrl::fromUserInput(address)); };
}

void CColorLabel::setTextColor(const QColor& color)
{
    m_text = color;
    applyPalette(m_background);
}

void CColorLabel::setBackgroundColor(const QColor& color)
{
    m_background = color;
    applyPalette(color);
    // The box shows the chosen colour before the colour dialog's caller goes on.
    repaint();
}

void CColorLabel::applyPalette(const QColor& background)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, background);
    p.setColor(QPalette::WindowText, m_text);
    setPalette(p);
    update();
}

void CColorLabel::setUnderline(bool on)
{
    QFont f = font();
    f.setUnderline(on);
    setFont(f);
}

bool CColorLabel::isUnderlined() const
{
    return font().underline();
}

void CColorLabel::setLink(bool on)
{
    m_link = on;
}

void CColorLabel::setLinkCursor(const QCursor& cursor)
{
    setCursor(cursor);
}

void CColorLabel::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (focusPolicy() & Qt::TabFocus && (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
        event->accept();
        Q_EMIT clicked();
        return;
    }
    QLabel::keyPressEvent(event);
}

void CColorLabel::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter p(this);
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = contentsRect().adjusted(1, 1, -1, -1);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
}

void CColorLabel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    const QString address = m_blink && m_blinkMode == BlinkMode::Text ? m_savedText : text();
    if (m_link && !address.trimmed().isEmpty() && m_opener)
        m_opener(address.trimmed());
    Q_EMIT clicked();
}

void CColorLabel::startBlink(BlinkMode mode, int intervalMs, const QColor& other)
{
    stopBlink();
    m_blinkMode = mode;
    m_blinkOther = other;
    m_savedText = text();
    m_blinkPhase = false;
    m_blink = new QTimer(this);
    m_blink->setInterval(intervalMs);
    connect(m_blink, &QTimer::timeout, this, &CColorLabel::blinkStep);
    m_blink->start();
}

void CColorLabel::stopBlink()
{
    if (!m_blink)
        return;
    delete m_blink;
    m_blink = nullptr;
    if (m_blinkMode == BlinkMode::Text)
        setText(m_savedText);
    applyPalette(m_background);
}

bool CColorLabel::isBlinking() const
{
    return m_blink != nullptr;
}

void CColorLabel::blinkStep()
{
    m_blinkPhase = !m_blinkPhase;
    if (m_blinkMode == BlinkMode::Text)
        setText(m_blinkPhase ? QString() : m_savedText);
    else
        applyPalette(m_blinkPhase ? m_blinkOther : m_background);
}
