// Code pages: the page's name comes from an administrator file, the bytes from the network.
// Every page keeps the bytes the protocol is made of, decodes one character per byte, and
// encodes what it decoded back to bytes that decode alike.
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "core/net/textcodec.h"

namespace {

void check(const TextCodec& codec, QByteArrayView bytes, QStringView wide)
{
    for (const char c : {'\0', '\x01', '\x02', ' ', '0', '9', 'A', 'Z', 'a', 'z', '~', '\\', '/'}) {
        if (codec.decode(QByteArrayView(&c, 1)) != QString(QLatin1Char(c)) || codec.encode(QString(QLatin1Char(c))) != QByteArray(1, c))
            abort();
    }
    const QString text = codec.decode(bytes);
    const QByteArray back = codec.encode(text);
    if (codec.isUtf8()) {
        // What decoded without a replacement character encodes back to the same bytes.
        if (!text.contains(QChar(QChar::ReplacementCharacter)) && back != bytes)
            abort();
    } else {
        if (text.size() != bytes.size() || back.size() != text.size())
            abort();
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c == QChar(QChar::ReplacementCharacter) ? back.at(i) != '?'
                                                          : codec.decode(QByteArrayView(back.constData() + i, 1)) != QString(c))
                abort();
        }
    }
    // Any text encodes; a single-byte page gives one byte per character (a surrogate pair is one).
    const QByteArray encoded = codec.encode(wide);
    if (!codec.isUtf8()) {
        qsizetype characters = 0;
        for (qsizetype i = 0; i < wide.size(); ++i, ++characters)
            if (wide[i].isHighSurrogate() && i + 1 < wide.size() && wide[i + 1].isLowSurrogate())
                ++i;
        if (encoded.size() != characters)
            abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const TextCodec pages[] = {
        TextCodec(QStringLiteral("windows-1250")), TextCodec(QStringLiteral("windows-1251")),
        TextCodec(QStringLiteral("windows-1252")), TextCodec(QStringLiteral("windows-1253")),
        TextCodec(QStringLiteral("windows-1254")), TextCodec(QStringLiteral("windows-1255")),
        TextCodec(QStringLiteral("windows-1256")), TextCodec(QStringLiteral("windows-1257")),
        TextCodec(QStringLiteral("windows-1258")), TextCodec(QStringLiteral("KOI8-R")),
        TextCodec(QStringLiteral("UTF-8")), TextCodec(QStringLiteral("ISO-8859-1"))};
    const QByteArrayView input(reinterpret_cast<const char*>(data), qsizetype(size));
    // Up to the first newline (at most 40 bytes): a page name as an administrator may write it.
    const qsizetype newline = input.first(qMin<qsizetype>(input.size(), 41)).indexOf('\n');
    const QByteArrayView bytes = newline >= 0 ? input.sliced(newline + 1) : input;
    QString wide(qsizetype(size / 2), Qt::Uninitialized);
    memcpy(wide.data(), data, size_t(wide.size()) * 2);
    if (newline >= 0) {
        const TextCodec named(QString::fromLatin1(input.first(newline)));
        if (named.name().isEmpty())
            abort();
        check(named, bytes, wide);
    } else {
        check(pages[size % std::size(pages)], bytes, wide);
    }
    return 0;
}
