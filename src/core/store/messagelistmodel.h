// The list of the message viewers as a table model: one or more list rows per record, since a
// message of several lines takes one row per line, its further lines in the message column with
// the other columns empty.
#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

#include "core/store/archivestore.h"
#include "core/store/suspendedstore.h"

class MessageListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit MessageListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Replaces everything: the column headers and the records (each a text per column);
    // continuation lines of any field go into messageColumn.
    void setRecords(const QStringList& headers, const QList<QStringList>& records, int messageColumn);
    // No columns, no rows (a closed database).
    void clear();

    // The record a list row belongs to (-1 outside).
    int recordOfRow(int row) const;
    // The first list row of a record (-1 outside).
    int firstRowOfRecord(int record) const;
    int recordCount() const { return m_recordCount; }

    // A text's lines: split at CR LF, CR or LF.
    static QStringList lines(const QString& text);

    // The texts of the archive viewer's columns (time, from, to, message); the time with its
    // date when withDate (search results span days).
    static QStringList archiveFields(const ArchivedMessage& m, bool withDate);
    // The suspended viewer's columns (time to send, to, message).
    static QStringList suspendedFields(const SuspendedMessage& m);

private:
    struct Row
    {
        QStringList cells;
        int record = -1;
    };
    QStringList m_headers;
    QList<Row> m_rows;
    int m_recordCount = 0;
};
