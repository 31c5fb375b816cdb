// Language modules are loaded from their bytes, so that exactly the named file is used.
#include "core/app/languagemodule.h"

#include <QFile>
#include <cstring>

#include "core/app/menutable.h"
#include "core/app/stringtable.h"

namespace {
// A module holds a few hundred short texts; anything far larger is not one of ours.
constexpr qint64 kMaxModuleSize = 8 * 1024 * 1024;

// The translation file: a 16-byte magic number, then blocks (tag byte, 32-bit big-endian length,
// contents). The hash block holds (hash, offset) pairs of 8 bytes; each offset leads into the
// message block to a message: tagged fields up to an end tag, where a translation, a source text,
// a context and a comment carry a 32-bit length and that many bytes, and one obsolete field four
// bytes. The context block: a 16-bit table size, that many 16-bit offsets (in 2-byte units,
// 0 for none) into a pool of length-prefixed names that each list ends with a 0 length.
constexpr uchar kMagic[16] = {0x3c, 0xb8, 0x64, 0x18, 0xca, 0xef, 0x9c, 0x95,
                              0xcd, 0x21, 0x1c, 0xbf, 0x60, 0xa1, 0xbd, 0xdd};
enum Block : uchar { Contexts = 0x2f, Hashes = 0x42, Messages = 0x69, NumerusRules = 0x88,
                     Dependencies = 0x96, Language = 0xa7 };
enum Field : uchar { End = 1, Translation = 3, Obsolete1 = 5, SourceText = 6, Context = 7, Comment = 8 };

quint32 read32(const uchar* p)
{
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

quint16 read16(const uchar* p)
{
    return quint16((p[0] << 8) | p[1]);
}

// The fields of the message at `offset`, as far as a lookup could read them.
bool messageIsWhole(const uchar* block, quint32 size, quint32 offset)
{
    quint64 at = offset;
    while (at < size) {
        const uchar tag = block[at++];
        switch (tag) {
        case End:
            return true;
        case Obsolete1:
            at += 4;
            break;
        case Translation:
        case SourceText:
        case Context:
        case Comment: {
            if (at + 4 > size)
                return false;
            const quint32 length = read32(block + at);
            // A translation of odd length (the null one included) ends the lookup there.
            if (tag == Translation && (length & 1))
                return true;
            at += 4 + quint64(length);
            break;
        }
        default:
            return true; // a lookup stops at a field it does not know
        }
        if (at > size)
            return false;
    }
    return true; // the reader stops at the end of the block
}

bool contextsAreWhole(const uchar* block, quint32 size)
{
    if (size < 2)
        return false;
    const quint32 tableSize = read16(block);
    if (tableSize == 0 || 2 + 2 * quint64(tableSize) > size)
        return false;
    for (quint32 i = 0; i < tableSize; ++i) {
        const quint32 offset = read16(block + 2 + 2 * i);
        if (offset == 0)
            continue;
        quint64 at = 2 + 2 * quint64(tableSize) + 2 * quint64(offset);
        for (;;) {
            if (at >= size)
                return false;
            const uchar length = block[at++];
            if (length == 0)
                break;
            at += length;
        }
    }
    return true;
}

} // namespace

bool LanguageModule::isWellFormed(const QByteArray& data)
{
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    const quint64 size = quint64(data.size());
    if (size < sizeof kMagic || memcmp(bytes, kMagic, sizeof kMagic) != 0)
        return false;
    const uchar* hashes = nullptr;
    quint32 hashesSize = 0;
    const uchar* messages = nullptr;
    quint32 messagesSize = 0;
    for (quint64 at = sizeof kMagic; at < size;) {
        if (at + 5 > size)
            return false;
        const uchar tag = bytes[at];
        const quint32 length = read32(bytes + at + 1);
        at += 5;
        if (at + length > size)
            return false;
        const uchar* block = bytes + at;
        if (tag == Hashes) {
            hashes = block;
            hashesSize = length;
        } else if (tag == Messages) {
            messages = block;
            messagesSize = length;
        } else if (tag == Contexts) {
            if (!contextsAreWhole(block, length))
                return false;
        } else if (tag == Dependencies) {
            return false;
        }
        at += length;
    }
    if (hashesSize % 8 != 0)
        return false;
    for (quint32 i = 0; i < hashesSize; i += 8) {
        const quint32 offset = read32(hashes + i + 4);
        if (!messages || offset >= messagesSize || !messageIsWhole(messages, messagesSize, offset))
            return false;
    }
    return true;
}

std::unique_ptr<LanguageModule> LanguageModule::load(const QString& filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxModuleSize)
        return nullptr;
    const QByteArray data = file.read(kMaxModuleSize);
    if (file.error() != QFileDevice::NoError)
        return nullptr;
    return fromData(data);
}

std::unique_ptr<LanguageModule> LanguageModule::fromData(const QByteArray& data)
{
    if (data.size() > kMaxModuleSize || !isWellFormed(data))
        return nullptr;
    std::unique_ptr<LanguageModule> module(new LanguageModule);
    module->m_data = data;
    if (!module->m_translator.load(reinterpret_cast<const uchar*>(module->m_data.constData()),
                                   static_cast<int>(module->m_data.size())))
        return nullptr;
    return module;
}

QString LanguageModule::string(int id) const
{
    const char* source = StringTable::source(id);
    if (!*source)
        return QString();
    return m_translator.translate(StringTable::kContext, source, QByteArray::number(id).constData());
}

QString LanguageModule::menuText(int commandId, const char* english) const
{
    if (!english || !*english)
        return QString();
    return m_translator.translate(MenuTable::kContext, english,
                                  MenuTable::disambiguation(commandId).constData());
}
