// Vector artwork rendered into icons at every size a screen may ask for.
#include "ui/mainui/treeimages.h"

#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

#include "core/mainui/usertreemodel.h"
#include "ui/app/uiresources.h"

namespace {

const char* const kTreeFiles[] = {
    ":/images/tree-group.svg", ":/images/tree-online.svg", ":/images/tree-offline.svg",
    ":/images/tree-away.svg",  ":/images/tree-busy.svg",   ":/images/tree-unread.svg",
};
constexpr int kImageCount = int(std::size(kTreeFiles));

QPixmap render(const QString& file, int side)
{
    UiResources::ensure();
    QPixmap pm(side, side);
    pm.fill(Qt::transparent);
    QSvgRenderer renderer(file);
    QPainter painter(&pm);
    renderer.render(&painter);
    return pm;
}

// Pixmaps from 1x up to 4x of the base size, so that QIcon finds a sharp one at any scale.
void addRendered(QIcon& icon, const QString& file, int base, QIcon::Mode mode)
{
    for (int scale : {1, 2, 3, 4})
        icon.addPixmap(render(file, base * scale), mode);
}

QIcon build(const QString& normal, const QString& selected, int base)
{
    QIcon icon;
    addRendered(icon, normal, base, QIcon::Normal);
    addRendered(icon, selected, base, QIcon::Selected);
    return icon;
}

} // namespace

QIcon TreeImages::image(int index)
{
    return itemIcon(index, index);
}

QIcon TreeImages::itemIcon(int image, int selectedImage)
{
    if (image < 0 || image >= kImageCount || selectedImage < 0 || selectedImage >= kImageCount)
        return QIcon();
    static QHash<int, QIcon> cache;
    const int key = image * kImageCount + selectedImage;
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(key, build(QString::fromLatin1(kTreeFiles[image]),
                                     QString::fromLatin1(kTreeFiles[selectedImage]), 16));
    return *it;
}

QIcon TreeImages::statusIcon(quint8 status)
{
    return image(UserTreeModel::imageForStatus(status));
}

QIcon TreeImages::icon(int id)
{
    static QHash<int, QIcon> cache;
    auto it = cache.find(id);
    if (it != cache.end())
        return *it;
    const QString file = id == AppIconId    ? QStringLiteral(":/images/app-128.svg")
                         : id == TrayIconId ? QStringLiteral(":/images/tray-129.svg")
                                            : QString();
    if (file.isEmpty())
        return QIcon();
    QIcon icon;
    for (int side : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(render(file, side));
    return *cache.insert(id, icon);
}

QIcon TreeImages::trayIcon(int id, quint8 status, int waiting)
{
    static QHash<QString, QIcon> cache;
    const QString key = QStringLiteral("%1/%2/%3").arg(id).arg(status).arg(qMin(waiting, 10));
    auto it = cache.find(key);
    if (it != cache.end())
        return *it;
    const QIcon base = icon(id);
    const QIcon statusImage = statusIcon(status);
    QIcon composed;
    for (int side : {16, 22, 24, 32, 48, 64}) {
        QPixmap pm = base.pixmap(side, side);
        pm.setDevicePixelRatio(1.0);
        QPainter painter(&pm);
        painter.setRenderHint(QPainter::Antialiasing);
        const int mark = side * 9 / 16;
        painter.drawPixmap(side - mark, side - mark, statusImage.pixmap(mark, mark));
        if (waiting > 0) {
            const QRectF badge(side - mark, 0, mark, mark);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0xD0, 0x10, 0x10));
            painter.drawEllipse(badge);
            QFont font = painter.font();
            font.setBold(true);
            font.setPixelSize(qMax(6, waiting > 9 ? mark * 5 / 10 : mark * 3 / 4));
            painter.setFont(font);
            painter.setPen(Qt::white);
            painter.drawText(badge, Qt::AlignCenter,
                             waiting > 9 ? QStringLiteral("9+") : QString::number(waiting));
        }
        painter.end();
        composed.addPixmap(pm);
    }
    return *cache.insert(key, composed);
}

QPixmap TreeImages::aboutArtwork(const QSize& size, qreal devicePixelRatio)
{
    UiResources::ensure();
    QPixmap pm(size * devicePixelRatio);
    pm.fill(Qt::transparent);
    QSvgRenderer renderer(QStringLiteral(":/images/about.svg"));
    QPainter painter(&pm);
    renderer.render(&painter);
    painter.end();
    pm.setDevicePixelRatio(devicePixelRatio);
    return pm;
}
