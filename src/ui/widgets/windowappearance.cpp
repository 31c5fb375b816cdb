// Window colours and the message font.
#include "ui/widgets/windowappearance.h"

#include <QIcon>
#include <QPalette>
#include <QWidget>

#include "ui/widgets/cimagebutton.h"
#include "ui/widgets/colorref.h"

WindowAppearance WindowAppearance::read(const Settings& settings, SettingKey textBackground,
                                        SettingKey text, SettingKey form)
{
    // A colour never chosen stays invalid: the window keeps the desktop palette's there.
    const auto colour = [&settings](SettingKey key) {
        const quint32 ref = settings.dword(key);
        return ColorRef::isDesktop(ref) ? QColor() : ColorRef::toColor(ref);
    };
    WindowAppearance a;
    a.m_textBackground = colour(textBackground);
    a.m_text = colour(text);
    a.m_form = colour(form);
    return a;
}

QColor WindowAppearance::formText() const
{
    if (!m_form.isValid())
        return QColor();
    return QColor(255 - m_form.red(), 255 - m_form.green(), 255 - m_form.blue());
}

void WindowAppearance::applyToWindow(QWidget* window) const
{
    if (!m_form.isValid())
        return;
    QPalette p = window->palette();
    p.setColor(QPalette::Window, m_form);
    p.setColor(QPalette::WindowText, formText());
    window->setPalette(p);
    window->setAutoFillBackground(true);
}

void WindowAppearance::applyToTextArea(QWidget* edit) const
{
    QPalette p = edit->palette();
    if (m_textBackground.isValid())
        p.setColor(QPalette::Base, m_textBackground);
    if (m_text.isValid())
        p.setColor(QPalette::Text, m_text);
    edit->setPalette(p);
}

void WindowAppearance::applyToFormField(QWidget* field) const
{
    QPalette p = field->palette();
    if (!m_form.isValid()) {
        // On the desktop's window colour, as the form around it.
        p.setColor(QPalette::Base, p.color(QPalette::Window));
        field->setPalette(p);
        return;
    }
    p.setColor(QPalette::Base, m_form);
    p.setColor(QPalette::Text, formText());
    p.setColor(QPalette::Window, m_form);
    p.setColor(QPalette::WindowText, formText());
    field->setPalette(p);
}

QFont WindowAppearance::messageFont(const Settings& settings, const QFont& base)
{
    QFont f = base;
    const QString face = settings.text(SettingKey::FontName);
    if (!face.isEmpty())
        f.setFamilies({face});
    const int size = settings.number(SettingKey::FontSize);
    // A size the font system cannot use keeps the window's own.
    if (size > 0 && size <= 200)
        f.setPointSize(size);
    return f;
}

void WindowAppearance::setButtonImage(CImageButton* button, const QString& resource, const QSize& size)
{
    button->setImage(QIcon(resource).pixmap(size), size);
}
