// The version record looked for in a published program file, read in chunks of every size:
// the first complete record counts, as a search of the whole file finds it.
#include <cstdlib>
#include <QBuffer>

#include "core/update/versionfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // First byte: the chunk size; the rest is the file. Inputs only rarely hold the marker by
    // chance, so odd bytes of the first byte put one in (at a place given by the input).
    const qint64 chunk = 1 + (data[0] >> 1);
    QByteArray file(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    if ((data[0] & 1) && !file.isEmpty())
        file.insert(quint8(file.at(0)) % file.size(), VersionFile::marker());

    ProgramVersion expected;
    const qsizetype at = file.indexOf(VersionFile::marker());
    if (at >= 0 && file.size() - at >= VersionFile::kRecordSize)
        expected = VersionFile::decode(file.constData() + at);

    QBuffer device(&file);
    device.open(QIODevice::ReadOnly);
    const ProgramVersion got = VersionFile::read(device, chunk);
    if (!(got == expected))
        abort();
    return 0;
}
