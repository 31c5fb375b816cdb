// The viewers' list: records to rows, several rows for a message of several lines.
#include <QAbstractItemModelTester>
#include <QTest>

#include "core/store/messagelistmodel.h"

namespace {

QStringList rows(const MessageListModel& m)
{
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m.columnCount(); ++c)
            cells << m.index(r, c).data().toString();
        out << cells.join(QLatin1Char('|')) + QStringLiteral(" #%1").arg(m.recordOfRow(r));
    }
    return out;
}

const QStringList kHeaders{"Time", "From", "To", "Message"};

} // namespace

class TestMessageListModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fill_data()
    {
        QTest::addColumn<QList<QStringList>>("records");
        QTest::addColumn<QStringList>("expected"); // "cells joined by | #record"

        QTest::newRow("no records: headers only") << QList<QStringList>() << QStringList();
        QTest::newRow("one line each")
            << QList<QStringList>{{"09:00", "Ann", "Bert", "hi"}, {"09:01", "Bert", "Ann", "hello"}}
            << QStringList{"09:00|Ann|Bert|hi #0", "09:01|Bert|Ann|hello #1"};
        QTest::newRow("three lines: the others only on the first row")
            << QList<QStringList>{{"09:00", "Ann", "Bert", "one\r\ntwo\r\nthree"}, {"09:05", "Cleo", "Ann", "next"}}
            << QStringList{"09:00|Ann|Bert|one #0", "|||two #0", "|||three #0", "09:05|Cleo|Ann|next #1"};
        QTest::newRow("line feeds and a lone carriage return split too, nothing swallowed")
            << QList<QStringList>{{"t", "f", "o", "a\nb\rc"}}
            << QStringList{"t|f|o|a #0", "|||b #0", "|||c #0"};
        QTest::newRow("empty lines stay rows")
            << QList<QStringList>{{"t", "f", "o", "a\r\n\r\nb"}} << QStringList{"t|f|o|a #0", "||| #0", "|||b #0"};
        QTest::newRow("several lines in another column go to the message column")
            << QList<QStringList>{{"t", "two\r\nnames", "o", "m"}} << QStringList{"t|two|o|m #0", "|||names #0"};
        QTest::newRow("an empty record is one empty row")
            << QList<QStringList>{{"", "", "", ""}} << QStringList{"||| #0"};
    }
    void fill()
    {
        QFETCH(QList<QStringList>, records);
        QFETCH(QStringList, expected);
        MessageListModel model;
        QAbstractItemModelTester tester(&model);
        model.setRecords(kHeaders, records, 3);
        QCOMPARE(model.columnCount(), 4);
        for (int c = 0; c < 4; ++c)
            QCOMPARE(model.headerData(c, Qt::Horizontal).toString(), kHeaders[c]);
        QCOMPARE(rows(model), expected);
        QCOMPARE(model.recordCount(), records.size());
        if (!records.isEmpty())
            QCOMPARE(model.recordOfRow(model.firstRowOfRecord(int(records.size()) - 1)), int(records.size()) - 1);
    }

    void clearLeavesNoColumns()
    {
        MessageListModel model;
        model.setRecords(kHeaders, {{"a", "b", "c", "d"}}, 3);
        model.clear();
        QCOMPARE(model.columnCount(), 0);
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.recordOfRow(0), -1);
    }
};

QTEST_APPLESS_MAIN(TestMessageListModel)
#include "tst_messagelistmodel.moc"
