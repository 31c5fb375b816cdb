// The info reply a peer sends, as its text arrives in the code page: the record the program
// keeps and the card the info window shows must read the same fields, and a record written
// back must read as itself.
#include <cstdlib>

#include "core/msgwnd/infocard.h"
#include "core/net/inforecord.h"
#include "core/net/textcodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const TextCodec codecs[] = {TextCodec(QStringLiteral("windows-1252")),
                                       TextCodec(QStringLiteral("windows-1251")), TextCodec(QStringLiteral("UTF-8"))};
    if (size == 0)
        return 0;
    const QString text = codecs[data[0] % 3].decode(
        QByteArrayView(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1)));

    const InfoRecord record = InfoRecord::split(text);
    const InfoCard card = InfoCard::fromReplyText(text);
    const QString recordFields[] = {record.name, record.department, record.job,
                                    record.room, record.phone, record.version};
    const QString cardFields[] = {card.realName, card.department, card.jobTitle,
                                  card.room, card.phone, card.version};
    const qsizetype separators = text.count(QChar(0x02));
    for (int i = 0; i < 6; ++i) {
        if (recordFields[i].contains(QChar(0x02)) || cardFields[i].contains(QChar(0x02)))
            abort();
        // The card fills a field only when a separator ends it; the record takes the rest too.
        if (i < separators ? cardFields[i] != recordFields[i] : !cardFields[i].isEmpty())
            abort();
    }
    // Where the card shows the computer, the record does not hide it.
    if (card.showComputer && (separators > 6 || record.hideComputer))
        abort();

    // Written back, the record keeps its fields (the bytes a field cannot carry become '?').
    const QString built = record.build();
    if (built.count(QChar(0x02)) != 6 || built.contains(QChar(0)) || built.contains(QChar(1)))
        abort();
    InfoRecord clean = record;
    for (QString* f : {&clean.name, &clean.department, &clean.job, &clean.room, &clean.phone, &clean.version})
        for (QChar& c : *f)
            if (c.unicode() <= 0x02)
                c = QLatin1Char('?');
    if (!(InfoRecord::split(built) == clean))
        abort();
    const InfoCard again = InfoCard::fromReplyText(built);
    if (again.realName != clean.name || again.version != clean.version || again.showComputer == clean.hideComputer)
        abort();
    return 0;
}
