// The program's pictures: the six images of the user tree (also used by the status button), the
// tray icons and the application icon. Drawn from vector artwork, so they stay sharp at any
// screen scale.
#pragma once

#include <QIcon>
#include <QPixmap>

class TreeImages
{
public:
    // Icon ids of the tray: the application icon and the tray's own.
    static constexpr int AppIconId = 128;
    static constexpr int TrayIconId = 129;

    // One image of the tree's image list (0 group, 1 online, 2 offline, 3 away, 4 busy,
    // 5 unread); an empty icon for any other index.
    static QIcon image(int index);
    // An item's icon: `image` normally, `selectedImage` while the item is selected.
    static QIcon itemIcon(int image, int selectedImage);
    // The image of a status code (3 online, 5 away, 6 busy).
    static QIcon statusIcon(quint8 status);
    // 128 (application) or 129 (tray).
    static QIcon icon(int id);
    // The tray's picture: icon `id` with the own status in the lower right corner and, when
    // messages wait, their number on a red mark in the upper right ("9+" beyond nine).
    static QIcon trayIcon(int id, quint8 status, int waiting);
    // The About box's picture at the given size in device-independent pixels.
    static QPixmap aboutArtwork(const QSize& size, qreal devicePixelRatio);
};
