// Image indexes to icons.
#include "ui/chat/statusiconproxy.h"

#include <QPainter>
#include <QPixmap>

#include "core/mainui/usertreemodel.h"

StatusIconProxy::StatusIconProxy(QObject* parent) : QIdentityProxyModel(parent), m_provider(&fallbackImage) {}

void StatusIconProxy::setImageProvider(ImageProvider provider)
{
    m_provider = provider ? std::move(provider) : ImageProvider(&fallbackImage);
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::DecorationRole});
}

QVariant StatusIconProxy::data(const QModelIndex& index, int role) const
{
    if (role == Qt::DecorationRole && index.isValid()) {
        const QVariant image = QIdentityProxyModel::data(index, UserTreeModel::ImageRole);
        if (image.isValid())
            return m_provider(image.toInt());
    }
    return QIdentityProxyModel::data(index, role);
}

QIcon StatusIconProxy::fallbackImage(int image)
{
    QColor colour;
    switch (image) {
    case UserTreeModel::OnlineImage:
        colour = QColor(0x2e, 0xa0, 0x43);
        break;
    case UserTreeModel::OfflineImage:
        colour = QColor(0x9a, 0x9a, 0x9a);
        break;
    case UserTreeModel::AwayImage:
        colour = QColor(0xe0, 0xa8, 0x00);
        break;
    case UserTreeModel::BusyImage:
        colour = QColor(0xd0, 0x30, 0x30);
        break;
    default:
        colour = QColor(0x40, 0x70, 0xc0);
        break;
    }
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(colour.darker(140));
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    painter.end();
    return QIcon(pixmap);
}
