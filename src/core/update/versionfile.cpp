// Reading and comparing embedded version records.
#include "core/update/versionfile.h"

#include <QFile>

#include "core/app/buildversion.h"

#if defined(__GNUC__) || defined(__clang__)
// Defined in every Quillmere executable (the generated versionrecord.cpp). Weak, so that test
// programs without a record still link; they fall back to the build numbers.
extern "C" {
extern const unsigned char qm_version_record[24] __attribute__((weak));
}
#define QM_HAVE_WEAK_RECORD 1
#endif

namespace {

quint16 le16(const char* p)
{
    return quint16(quint8(p[0])) | quint16(quint16(quint8(p[1])) << 8);
}

} // namespace

ProgramVersion ProgramVersion::fromParts(quint16 major, quint16 minor, quint16 patch, quint16 build)
{
    return {(quint32(major) << 16) | minor, (quint32(patch) << 16) | build};
}

QString ProgramVersion::toString() const
{
    return QStringLiteral("%1.%2.%3.%4").arg(high >> 16).arg(high & 0xFFFF).arg(low >> 16).arg(low & 0xFFFF);
}

QByteArray VersionFile::marker()
{
    // Two literals, each ending in its own NUL, can never lie side by side as one string.
    QByteArray m("QMVERSION");
    m += "RECORD1";
    return m;
}

ProgramVersion VersionFile::decode(const char* record)
{
    const char* n = record + 16;
    return ProgramVersion::fromParts(le16(n), le16(n + 2), le16(n + 4), le16(n + 6));
}

ProgramVersion VersionFile::read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return read(file);
}

ProgramVersion VersionFile::read(QIODevice& file, qint64 chunkSize)
{
    const QByteArray needle = marker();
    const qint64 kChunk = qMax<qint64>(1, chunkSize);
    // Bytes kept from the previous chunk, so that a record split across two reads is found.
    constexpr int kKeep = kRecordSize - 1;
    QByteArray window;
    qint64 consumed = 0;
    while (consumed < kScanLimit) {
        const QByteArray chunk = file.read(qMin(kChunk, kScanLimit - consumed));
        if (chunk.isEmpty())
            break;
        consumed += chunk.size();
        window += chunk;
        const qsizetype at = window.indexOf(needle);
        if (at >= 0 && window.size() - at >= kRecordSize)
            return decode(window.constData() + at);
        // A marker whose numbers are not read yet lies within the kept tail.
        if (window.size() > kKeep)
            window = window.right(kKeep);
    }
    return {};
}

ProgramVersion VersionFile::running()
{
#ifdef QM_HAVE_WEAK_RECORD
    // Read through a volatile pointer: the bytes in the file are the truth, not what the
    // compiler saw when it built the record.
    const volatile unsigned char* p = qm_version_record;
    if (p) {
        char copy[kRecordSize];
        for (int i = 0; i < kRecordSize; ++i)
            copy[i] = char(p[i]);
        if (QByteArray(copy, 16) == marker())
            return decode(copy);
    }
#endif
    return ProgramVersion::fromParts(QM_VERSION_MAJOR, QM_VERSION_MINOR, QM_VERSION_PATCH, QM_VERSION_BUILD);
}

int VersionFile::compare(ProgramVersion a, ProgramVersion b)
{
    const qint32 ah = qint32(a.high);
    const qint32 bh = qint32(b.high);
    if (ah != bh)
        return ah < bh ? -1 : 1;
    if (a.low != b.low)
        return a.low < b.low ? -1 : 1;
    return 0;
}
