// The host list, read piece by piece.
#include "core/app/hostlistreader.h"

#include "core/app/configreader.h"

namespace {
// The C library's text line with a 4096-byte buffer holds 4095 characters.
constexpr qsizetype kLinePiece = 4095;
} // namespace

HostListReader::HostListReader(const QString& filePath, qint64 readPiece)
    : m_file(filePath), m_readPiece(qMax<qint64>(1, readPiece))
{
    if (!m_file.open(QIODevice::ReadOnly))
        m_end = true;
}

QStringList HostListReader::next(int max)
{
    while (m_hosts.size() < max && !m_end)
        fill();
    QStringList out = m_hosts.mid(0, max);
    m_hosts.remove(0, out.size());
    return out;
}

void HostListReader::fill()
{
    const QByteArray piece = m_file.read(m_readPiece);
    if (piece.isEmpty()) {
        // End of file or a read error: what is left is the last line.
        m_end = true;
        m_file.close();
        m_hosts += ConfigReader::hostListFromContent(m_pending);
        m_pending.clear();
        return;
    }
    m_pending += piece;
    // Whole lines go now; so do the 4095-byte pieces of a line that has no end yet, which the
    // line rules cut the same way wherever the file's pieces happen to end.
    qsizetype cut = m_pending.lastIndexOf('\n') + 1;
    const qsizetype tail = m_pending.size() - cut;
    if (tail >= kLinePiece)
        cut += tail - tail % kLinePiece;
    if (cut == 0)
        return;
    m_hosts += ConfigReader::hostListFromContent(m_pending.left(cut));
    m_pending.remove(0, cut);
}
