// The user's groups in QMMail.db and the administrator's shared groups in QMGroups.db.
#pragma once

#include <QModelIndex>
#include <QString>

class QSqlDatabase;
class QSqlQuery;
class UserTreeModel;

class GroupsDatabase
{
public:
    // Depth is stored as a byte; deeper items are stored at this depth.
    static constexpr int MaxDepth = 255;
    // Rows read from one file at most: a foreign or broken file cannot fill the memory.
    static constexpr int MaxRows = 100000;
    // Longest texts a row holds (item text, computer name).
    static constexpr int MaxNameLength = 255;
    static constexpr int MaxDataLength = 16;

    // Creates the Tree table in a database that lacks it (both files use the same table).
    static bool createTreeTable(QSqlDatabase& db);

    // With the core object's QMMail.db connection and its update path. True when the local
    // table was read (resp. rewritten).
    static bool LoadGroupTree(UserTreeModel& tree);
    static bool SaveGroupTree(const UserTreeModel& tree);

    // What became of the administrator's file.
    enum class SharedGroups { Missing, Read, Unreadable };

    // The same with an explicit connection name and shared file; `shared`, when given, tells
    // what became of the shared file.
    static bool LoadGroupTree(UserTreeModel& tree, const QString& connectionName, const QString& sharedFile,
                              SharedGroups* shared = nullptr);
    static bool SaveGroupTree(const UserTreeModel& tree, const QString& connectionName);
    // The administrator's groups under a new "Default" root item. The file is never opened in
    // place: it is copied (with a write-ahead log beside it) into a private temporary folder
    // and read there, so that any journal mode, a read-only share and a network file system
    // all work, and nothing is ever written on the share. Unreadable (and no "Default") when
    // something is at that path but gives no groups.
    static SharedGroups ImportSharedGroups(UserTreeModel& tree, const QString& sharedFile);
    // Largest shared file that is read at all.
    static constexpr qint64 MaxSharedFileBytes = 64 * 1024 * 1024;
    static QString sharedFilePath(const QString& updatePath);

    // The two halves of the encoding. rows: an executed query giving Deep, RootName, Data in
    // insertion order. insert: a prepared "INSERT INTO Tree (Deep, RootName, Data)" with three
    // positional values. WriteGroupItems writes `first`, its following siblings and all their
    // descendants.
    static bool ReadGroupItems(QSqlQuery& rows, UserTreeModel& tree, bool shared);
    static bool WriteGroupItems(const QModelIndex& first, QSqlQuery& insert, const UserTreeModel& tree,
                                int depth);
};
