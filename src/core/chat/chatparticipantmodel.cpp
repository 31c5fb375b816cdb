// Sorted participant rows of the common chat.
#include "core/chat/chatparticipantmodel.h"

#include "core/mainui/usertreemodel.h"

ChatParticipantModel::ChatParticipantModel(QObject* parent) : QAbstractListModel(parent) {}

int ChatParticipantModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ChatParticipantModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || size_t(index.row()) >= m_rows.size())
        return {};
    const Participant& p = m_rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return p.displayName;
    case UserTreeModel::ImageRole:
    case UserTreeModel::SelectedImageRole:
        return p.image;
    case UserTreeModel::ComputerNameRole:
        return p.name;
    case UserTreeModel::IsUserRole:
        return true;
    case UserTreeModel::HasConnectionRole:
        return !p.connection.isNull();
    default:
        return {};
    }
}

int ChatParticipantModel::rowOf(const QString& name) const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (QString::compare(m_rows[i].name, name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

const ChatParticipantModel::Participant* ChatParticipantModel::find(const QString& name) const
{
    const int row = rowOf(name);
    return row < 0 ? nullptr : &m_rows[size_t(row)];
}

size_t ChatParticipantModel::sortedRow(const QString& text) const
{
    // After every row of an equal text: rows with one name stay in the order they came.
    size_t row = 0;
    while (row < m_rows.size() && QString::compare(m_rows[row].displayName, text, Qt::CaseInsensitive) <= 0)
        ++row;
    return row;
}

void ChatParticipantModel::place(Participant p)
{
    const size_t row = sortedRow(p.displayName);
    beginInsertRows(QModelIndex(), int(row), int(row));
    m_rows.insert(m_rows.begin() + qsizetype(row), std::move(p));
    endInsertRows();
}

bool ChatParticipantModel::addOrUpdate(const QString& name, const QString& displayName, int image,
                                       CPeerConnection* connection)
{
    if (update(name, displayName, image, connection))
        return false;
    Participant p;
    p.name = name;
    p.displayName = displayName.isEmpty() ? name : displayName;
    p.image = image;
    p.connection = connection;
    place(std::move(p));
    return true;
}

bool ChatParticipantModel::update(const QString& name, const QString& displayName, int image,
                                  CPeerConnection* connection)
{
    const int row = rowOf(name);
    if (row < 0)
        return false;
    Participant& p = m_rows[size_t(row)];
    if (connection)
        p.connection = connection;
    if (!displayName.isEmpty() && displayName != p.displayName) {
        // A new text may belong elsewhere in the order: take the row out and put it back.
        Participant moved = p;
        moved.displayName = displayName;
        moved.image = image;
        beginRemoveRows(QModelIndex(), row, row);
        m_rows.erase(m_rows.begin() + row);
        endRemoveRows();
        place(std::move(moved));
        return true;
    }
    if (p.image != image) {
        p.image = image;
        const QModelIndex i = index(row);
        Q_EMIT dataChanged(i, i);
    }
    return true;
}

bool ChatParticipantModel::remove(const QString& name, Participant* removed)
{
    const int row = rowOf(name);
    if (row < 0)
        return false;
    beginRemoveRows(QModelIndex(), row, row);
    if (removed)
        *removed = m_rows[size_t(row)];
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
    return true;
}

void ChatParticipantModel::clear()
{
    if (m_rows.empty())
        return;
    beginResetModel();
    m_rows.clear();
    endResetModel();
}
