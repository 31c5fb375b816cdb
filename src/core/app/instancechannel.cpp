// One rule for the single-instance channel's name, shared by both programs.
#include "core/app/instancechannel.h"

#include <QCryptographicHash>
#include <QDir>
#include <QStandardPaths>

QString InstanceChannel::name(const QString& userName, const QString& home)
{
    QString name = QStringLiteral("QuillmereApp-") + userName;
    if (!home.isEmpty()) {
        const QByteArray path = QDir(home).absolutePath().toUtf8();
        name += QLatin1Char('-')
                + QString::fromLatin1(QCryptographicHash::hash(path, QCryptographicHash::Sha1).toHex().left(12));
    }
#ifndef Q_OS_WIN
    // In the user's own runtime directory, not in the shared /tmp where another user could take
    // the name first. Looked up once: Qt warns each time it has to make the directory up itself.
    static const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty())
        name = runtime + QLatin1Char('/') + name;
#endif
    return name;
}
