// Records to list rows for the archive and suspended viewers.
#include "core/store/messagelistmodel.h"

#include <QRegularExpression>

#include "core/store/messagedatabase.h"

MessageListModel::MessageListModel(QObject* parent) : QAbstractTableModel(parent) {}

int MessageListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int MessageListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_headers.size());
}

QVariant MessageListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_headers.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return m_rows[index.row()].cells.value(index.column());
    return {};
}

QVariant MessageListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_headers.value(section);
    return {};
}

QStringList MessageListModel::lines(const QString& text)
{
    // Every kind of line end a peer may send: CR LF from Windows copies, LF from others, and a
    // lone CR, which must not swallow the character after it.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return {text}; // nearly every field: no need for the expression
    return text.split(breaks);
}

void MessageListModel::setRecords(const QStringList& headers, const QList<QStringList>& records,
                                  int messageColumn)
{
    beginResetModel();
    m_headers = headers;
    m_rows.clear();
    m_recordCount = int(records.size());
    const int columns = int(headers.size());
    for (int r = 0; r < records.size(); ++r) {
        const int first = int(m_rows.size());
        m_rows.append(Row{QStringList(columns, QString()), r});
        int used = first; // the last row this record has filled
        for (int c = 0; c < columns; ++c) {
            const QStringList parts = lines(records[r].value(c));
            m_rows[first].cells[c] = parts.first();
            for (int i = 1; i < parts.size(); ++i) {
                // The further lines follow the rows this record has used so far.
                ++used;
                if (used == m_rows.size())
                    m_rows.append(Row{QStringList(columns, QString()), r});
                m_rows[used].cells[messageColumn] = parts[i];
            }
        }
    }
    endResetModel();
}

void MessageListModel::clear()
{
    beginResetModel();
    m_headers.clear();
    m_rows.clear();
    m_recordCount = 0;
    endResetModel();
}

int MessageListModel::recordOfRow(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows[row].record : -1;
}

int MessageListModel::firstRowOfRecord(int record) const
{
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].record == record)
            return i;
    return -1;
}

QStringList MessageListModel::archiveFields(const ArchivedMessage& m, bool withDate)
{
    return {MessageDatabase::VariantToText(QVariant(m.dateTime), !withDate), m.senderName, m.toName,
            m.message};
}

QStringList MessageListModel::suspendedFields(const SuspendedMessage& m)
{
    return {MessageDatabase::VariantToText(QVariant(m.dateTime), false), m.toName, m.message};
}
