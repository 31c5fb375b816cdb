// Reading the host list (QMiplist.cfg) a few hosts at a time, with bounded memory.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

// The lines are those of ConfigReader::hostListFromContent (text lines read through a 4096-byte
// buffer, so a longer line comes in pieces of 4095 bytes): whatever the size of the file and of
// its lines, no more than one read piece and one line buffer are held at a time.
class HostListReader
{
public:
    // readPiece: bytes taken from the file per read (the fuzzer makes it small, so that the
    // cutting at piece ends is reached with small files).
    explicit HostListReader(const QString& filePath, qint64 readPiece = ReadPiece);

    // Whether the file could be opened (a missing list is no error: it simply holds nobody).
    bool isOpen() const { return m_file.isOpen(); }
    // Up to max hosts in file order. Fewer only at the end of the list or after a read error,
    // which ends the list.
    QStringList next(int max);
    bool atEnd() const { return m_end && m_hosts.isEmpty(); }

    static constexpr qint64 ReadPiece = 1 << 16;

private:
    void fill();

    QFile m_file;
    qint64 m_readPiece;
    QByteArray m_pending; // bytes read but not yet cut into lines
    QStringList m_hosts;  // hosts cut from the pending bytes, not yet handed out
    bool m_end = false;
};
