// A label with its own text and background colours and font: a colour box that repaints at
// once, a link that opens its own text, an underlined or blinking caption.
#pragma once

#include <QColor>
#include <QLabel>
#include <functional>

class QTimer;

class CColorLabel : public QLabel
{
    Q_OBJECT
public:
    enum class BlinkMode { Text, Background };

    explicit CColorLabel(QWidget* parent = nullptr);
    explicit CColorLabel(const QString& text, QWidget* parent = nullptr);

    QColor textColor() const { return m_text; }
    QColor backgroundColor() const { return m_background; }
    void setTextColor(const QColor& color);
    // Replaces the background and repaints the label right away.
    void setBackgroundColor(const QColor& color);
    void setUnderline(bool on);
    bool isUnderlined() const;
    // Link mode: a left click opens the label's text (a web or "mailto:" address).
    void setLink(bool on);
    bool isLink() const { return m_link; }
    void setLinkCursor(const QCursor& cursor);

    // Blinking: the text comes and goes, or the background alternates with `other`.
    void startBlink(BlinkMode mode, int intervalMs, const QColor& other = QColor());
    void stopBlink();
    bool isBlinking() const;
    // One step of the blink timer (public for tests).
    void blinkStep();

    // How a link is opened (tests); by default the desktop's handler for the address.
    void setOpener(std::function<void(const QString&)> opener) { m_opener = std::move(opener); }

Q_SIGNALS:
    // A left click (colour boxes act on it; links have opened their text first).
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    // A label that takes the focus (a colour box) is pressed with Space or Enter as well, and
    // shows that it has the focus.
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyPalette(const QColor& background);

    QColor m_text;
    QColor m_background;
    QColor m_blinkOther;
    QString m_savedText;
    BlinkMode m_blinkMode = BlinkMode::Text;
    bool m_blinkPhase = false;
    bool m_link = false;
    QTimer* m_blink = nullptr;
    std::function<void(const QString&)> m_opener;
};
