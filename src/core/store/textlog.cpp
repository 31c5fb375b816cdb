// Appending entries to the message and chat logs.
#include "core/store/textlog.h"

#include <QDir>
#include <QFile>

#include "core/app/settings.h"
#include "core/net/packet.h"

namespace {

QString logTime(const QDateTime& time)
{
    return time.isValid() ? time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                          : QString();
}

} // namespace

QByteArray TextLog::messageEntry(const Packet& packet)
{
    const QString entry = logTime(packet.time) + QLatin1Char('\t') + packet.computer
                          + QLatin1Char('\t') + packet.destination + QStringLiteral("\r\n")
                          + packet.text + QStringLiteral("\r\n");
    return entry.toUtf8();
}

QByteArray TextLog::chatEntry(const QDateTime& when, const QString& line)
{
    return (logTime(when) + QLatin1Char('\t') + line + QStringLiteral("\r\n")).toUtf8();
}

QString TextLog::logPath(const QString& configured, const QString& dataDirectory,
                         const QString& defaultName)
{
    if (configured.isEmpty())
        return QDir(dataDirectory).filePath(defaultName);
    return QDir(dataDirectory).absoluteFilePath(configured);
}

bool TextLog::append(const QString& path, const QByteArray& entry)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return false;
    const qint64 sizeBefore = file.size();
    // One write, so that two writers appending at once never interleave inside an entry.
    bool ok = file.write(entry) == entry.size();
    ok = file.flush() && ok;
    if (!ok && file.size() > sizeBefore) {
        // A full disk took part of the entry: cut it off again, or the next entry would follow
        // a torn line once there is room.
        file.resize(sizeBefore);
    }
    file.close();
    return ok && file.error() == QFileDevice::NoError;
}

void TextLog::appendMessage(const Settings& settings, const QString& dataDirectory,
                            const Packet& packet)
{
    if (settings.number(SettingKey::MailLog) == 0)
        return;
    append(logPath(settings.text(SettingKey::MailPath), dataDirectory, QStringLiteral("QMMail.log")),
           messageEntry(packet));
}

void TextLog::appendChatLine(const Settings& settings, const QString& dataDirectory,
                             const QString& line, const QDateTime& when)
{
    if (settings.number(SettingKey::ChatLog) == 0)
        return;
    append(logPath(settings.text(SettingKey::ChatPath), dataDirectory, QStringLiteral("QMChat.log")),
           chatEntry(when, line));
}
