// Program versions as the update check sees them: read from an executable's embedded version
// record without running it, and compared the way every copy on the network compares them.
#pragma once

#include <QString>
#include <QIODevice>
#include <QtGlobal>

// A four-part version a.b.c.d packed into two 32-bit halves: high = a.b, low = c.d (16 bits
// each). 0.0 means "no version": a file without a record, or one that cannot be read.
struct ProgramVersion
{
    quint32 high = 0;
    quint32 low = 0;

    static ProgramVersion fromParts(quint16 major, quint16 minor, quint16 patch, quint16 build);
    bool isNull() const { return high == 0 && low == 0; }
    QString toString() const;

    friend bool operator==(ProgramVersion a, ProgramVersion b)
    {
        return a.high == b.high && a.low == b.low;
    }
};

class VersionFile
{
public:
    // Size of the embedded record: a 16-byte marker, then major, minor, patch and build as
    // little-endian 16-bit numbers.
    static constexpr int kRecordSize = 24;
    // How far into a file the record is looked for. It sits in the read-only data of the
    // program, far below this; the bound keeps a huge or hostile file from being read whole.
    static constexpr qint64 kScanLimit = 256 * 1024 * 1024;

    // The version recorded in the file at `path`; 0.0 when the file is missing, unreadable or
    // has no complete record within the scan limit. The first record found counts.
    static ProgramVersion read(const QString& path);
    // The same from an open device, read chunkSize bytes at a time.
    static ProgramVersion read(QIODevice& file, qint64 chunkSize = kReadChunk);
    static constexpr qint64 kReadChunk = 1024 * 1024;
    // The version of the running program: its own record when the executable carries one
    // (a patched copy reports the patched numbers), else the numbers it was built with.
    static ProgramVersion running();

    // <0, 0, >0 as a is older than, equal to or newer than b. The high halves compare as
    // signed numbers, then the low halves as unsigned ones, exactly as the published program
    // is compared by every other copy.
    static int compare(ProgramVersion a, ProgramVersion b);
    static bool isNewer(ProgramVersion candidate, ProgramVersion current)
    {
        return compare(candidate, current) > 0;
    }

    // The record's marker, assembled at run time so that the reading code never carries a
    // second copy of it into the program's own file.
    static QByteArray marker();
    // Decodes the record that starts with the marker at `record` (kRecordSize bytes).
    static ProgramVersion decode(const char* record);
};
