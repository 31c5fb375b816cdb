// Colours as the settings keep them (0x00BBGGRR) and as Qt draws them.
#pragma once

#include <QColor>

#include "core/app/settings.h"

namespace ColorRef {

inline QColor toColor(quint32 ref)
{
    return QColor(int(ref & 0xFF), int((ref >> 8) & 0xFF), int((ref >> 16) & 0xFF));
}

// A stored colour, or the desktop's own where the value names none (Settings::DesktopColour).
inline bool isDesktop(quint32 ref)
{
    return ref == Settings::DesktopColour;
}

inline QColor toColor(quint32 ref, const QColor& desktop)
{
    return isDesktop(ref) ? desktop : toColor(ref);
}

inline quint32 fromColor(const QColor& color)
{
    return quint32(color.red()) | (quint32(color.green()) << 8) | (quint32(color.blue()) << 16);
}

} // namespace ColorRef
