// The host list file read piece by piece: whatever the pieces, the hosts are those of the
// whole file read at once, in order, each trimmed and non-empty.
#include <cstdlib>
#include "core/app/configreader.h"
#include "core/app/hostlistreader.h"
#include "fuzzfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    // First byte: the read piece; second: how many hosts are asked for at a time; the rest is
    // the file.
    const qint64 piece = 1 + data[0] * 37;
    const int batch = 1 + data[1] % 64;
    const QByteArray content(reinterpret_cast<const char*>(data) + 2, qsizetype(size - 2));
    const QString path = writeFuzzFile(QStringLiteral("QMiplist.cfg"), content);
    if (path.isEmpty())
        return 0;
    const QStringList whole = ConfigReader::hostListFromContent(content);
    HostListReader reader(path, piece);
    QStringList pieces;
    while (!reader.atEnd()) {
        const QStringList got = reader.next(batch);
        if (got.size() > batch || (got.isEmpty() && !reader.atEnd()))
            abort();
        pieces += got;
        if (pieces.size() > whole.size())
            abort();
    }
    if (pieces != whole)
        abort();
    for (const QString& host : whole)
        if (host.isEmpty() || host.contains(QChar(0)) || host.contains(QLatin1Char('\n'))
            || host.front() == QLatin1Char(' ') || host.front() == QLatin1Char('\t')
            || host.back() == QLatin1Char(' ') || host.back() == QLatin1Char('\t'))
            abort();
    return 0;
}
