// Reading of the administrator files, byte for byte as every copy on the network reads them.
#include "core/app/configreader.h"

#include <QFile>

#include "core/app/hostlistreader.h"

namespace {

// Lines are read as the C library's text lines with a 4096-byte buffer: a longer line is read
// in pieces, and each piece is treated as a line of its own.
constexpr qsizetype kLineBuffer = 4095;

template <typename Fn>
bool forEachLine(const QByteArray& content, Fn fn)
{
    qsizetype pos = 0;
    const qsizetype n = content.size();
    while (pos < n) {
        qsizetype end = content.indexOf('\n', pos);
        qsizetype next;
        if (end < 0 || end - pos >= kLineBuffer) {
            end = std::min(n, pos + kLineBuffer);
            if (end < n && content.at(end) == '\n') {
                next = end + 1;
            } else {
                next = end;
            }
        } else {
            next = end + 1;
        }
        QByteArray line = content.mid(pos, end - pos);
        if (line.endsWith('\r'))
            line.chop(1);
        if (!fn(line))
            return false;
        pos = next;
    }
    return true;
}

} // namespace

namespace ConfigReader {

QString matchLine(QByteArray line, const QByteArray& upperKey, bool keepCase)
{
    // The line is C text: it ends at a NUL byte.
    const qsizetype nul = line.indexOf('\0');
    if (nul >= 0)
        line.truncate(nul);
    if (line.isEmpty() || line.at(0) == '/' || line.at(0) == ';')
        return {};
    QByteArray cleaned;
    cleaned.reserve(line.size());
    for (char c : std::as_const(line))
        if (c != ' ' && c != '=')
            cleaned.append(c);
    qsizetype b = 0, e = cleaned.size();
    while (b < e && cleaned.at(b) == '\t')
        ++b;
    while (e > b && cleaned.at(e - 1) == '\t')
        --e;
    cleaned = cleaned.mid(b, e - b);
    const QByteArray upper = cleaned.toUpper();
    if (!upper.startsWith(upperKey))
        return {};
    // Values are 8-bit text; Latin-1 keeps every byte as one character.
    QString value = QString::fromLatin1((keepCase ? cleaned : upper).mid(upperKey.size()));
    if (value.isNull())
        value = QLatin1String("");
    return value;
}

QString valueFromContent(const QByteArray& content, const QString& key, bool keepCase)
{
    const QByteArray upperKey = key.toUpper().toLatin1();
    QString found;
    forEachLine(content, [&](const QByteArray& line) {
        found = matchLine(line, upperKey, keepCase);
        return found.isNull();
    });
    return found.isNull() ? QStringLiteral("NULL") : found;
}

QString readValue(const QString& filePath, const QString& key, bool keepCase)
{
    QFile f(filePath);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("NULL");
    // An administrator file is a few lines; refuse to slurp something absurd from a share.
    constexpr qint64 kMaxConfigFile = 16 * 1024 * 1024;
    const QByteArray content = f.read(kMaxConfigFile);
    if (f.error() != QFileDevice::NoError)
        return QStringLiteral("NULL");
    return valueFromContent(content, key, keepCase);
}

QStringList hostListFromContent(const QByteArray& content)
{
    QStringList hosts;
    forEachLine(content, [&](QByteArray line) {
        const qsizetype nul = line.indexOf('\0');
        if (nul >= 0)
            line.truncate(nul);
        if (line.isEmpty() || line.at(0) == '/' || line.at(0) == ';')
            return true;
        qsizetype b = 0, e = line.size();
        while (b < e && (line.at(b) == ' ' || line.at(b) == '\t'))
            ++b;
        while (e > b && (line.at(e - 1) == ' ' || line.at(e - 1) == '\t'))
            --e;
        if (e > b)
            hosts.append(QString::fromLatin1(line.mid(b, e - b)));
        return true;
    });
    return hosts;
}

QStringList readHostList(const QString& filePath)
{
    HostListReader reader(filePath);
    QStringList hosts;
    while (!reader.atEnd())
        hosts += reader.next(4096);
    return hosts;
}

} // namespace ConfigReader
