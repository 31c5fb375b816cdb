// Groups: the Tree table and its pre-order encoding of the user's group tree.
//
// One row per tree item, in pre-order (an item, its descendants, then its next sibling):
//   Deep     depth among the stored items, 0 at the top, capped at 255
//   RootName the item's text
//   Data     the computer name of a user item; NULL for a group (an empty text, as tools
//            write it, is read as a group too: a user needs a computer to be reached)
// Reading relies on the rows coming back in insertion order. The root items "All" and "Default"
// are never stored: "All" is rebuilt from the network, "Default" from the shared file.
#include "core/store/groupsdatabase.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <vector>

#include "core/app/appcore.h"
#include "core/mainui/usertreemodel.h"
#include "core/store/messagedatabase.h"

Q_LOGGING_CATEGORY(lcStore, "qm.store", QtWarningMsg)

namespace {

constexpr int kStrSharedGroupsUnreadable = 57391;

QAtomicInt g_sharedConnectionCounter;

// A private copy of the shared file, with the files SQLite keeps beside it, for reading.
bool copyShared(const QString& from, const QString& to)
{
    const QFileInfo source(from);
    if (!source.isFile() || source.size() > GroupsDatabase::MaxSharedFileBytes) {
        qCWarning(lcStore) << from << (source.isFile() ? "is too large to be a groups file" : "is not a file");
        return false;
    }
    if (!QFile::copy(from, to)) {
        QFile in(from);
        in.open(QIODevice::ReadOnly);
        qCWarning(lcStore) << "cannot read" << from << in.errorString();
        return false;
    }
    // A write-ahead log holds committed pages not yet in the file; a rollback journal left by a
    // writer caught half-way undoes its changes when the copy is opened.
    for (const QLatin1String suffix : {QLatin1String("-wal"), QLatin1String("-journal")}) {
        const QFileInfo side(from + suffix);
        if (side.isFile() && side.size() <= GroupsDatabase::MaxSharedFileBytes
            && !QFile::copy(side.filePath(), to + suffix))
            qCWarning(lcStore) << "cannot read" << side.filePath() << "; reading the groups without it";
    }
    return true;
}

// Lengths are cut in SQL so that a foreign file with huge values costs no more memory than a
// well-formed one.
const QString kSelectRows = QStringLiteral(
    "SELECT Deep, substr(RootName, 1, 255), substr(Data, 1, 16) FROM Tree ORDER BY rowid");

bool hasTreeTable(const QSqlDatabase& db)
{
    return db.tables().contains(QStringLiteral("Tree"), Qt::CaseInsensitive);
}

// Rows only from a real table: a view of that name could compute without end before the first
// row arrives.
bool selectRows(const QSqlDatabase& db, QSqlQuery& rows)
{
    QSqlQuery kind(db);
    if (!kind.exec(QStringLiteral("SELECT type FROM sqlite_master WHERE name = 'Tree' COLLATE NOCASE"))
        || !kind.next() || kind.value(0).toString() != QLatin1String("table"))
        return false;
    rows.setForwardOnly(true);
    return rows.exec(kSelectRows);
}

} // namespace

bool GroupsDatabase::createTreeTable(QSqlDatabase& db)
{
    // One row per tree item in pre-order: depth, item text, and the computer name of a user item.
    QSqlQuery q(db);
    return q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS Tree ("
                                 "Deep INTEGER CHECK (Deep IS NULL OR Deep BETWEEN 0 AND 255), "
                                 "RootName TEXT CHECK (RootName IS NULL OR length(RootName) <= 255), "
                                 "Data TEXT CHECK (Data IS NULL OR length(Data) <= 16))"));
}

QString GroupsDatabase::sharedFilePath(const QString& updatePath)
{
    QString path = updatePath;
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')) && !path.endsWith(QLatin1Char('\\')))
        path += QLatin1Char('/');
    return path + QStringLiteral("QMGroups.db");
}

bool GroupsDatabase::LoadGroupTree(UserTreeModel& tree)
{
    const CAppCore* core = CAppCore::instance();
    if (!core || !core->IsDatabaseOpen())
        return false;
    const QString sharedFile = sharedFilePath(core->UpdatePath());
    SharedGroups shared = SharedGroups::Missing;
    const bool ok = LoadGroupTree(tree, core->database()->connectionName(), sharedFile, &shared);
    // Loaded once per start: the user hears of it once, not at every look at the tree.
    if (shared == SharedGroups::Unreadable)
        core->showMessage(kStrSharedGroupsUnreadable, {QDir::toNativeSeparators(sharedFile)},
                          UserInterface::Icon::Exclamation);
    return ok;
}

bool GroupsDatabase::SaveGroupTree(const UserTreeModel& tree)
{
    const CAppCore* core = CAppCore::instance();
    if (!core || !core->IsDatabaseOpen())
        return false;
    return SaveGroupTree(tree, core->database()->connectionName());
}

bool GroupsDatabase::LoadGroupTree(UserTreeModel& tree, const QString& connectionName,
                                   const QString& sharedFile, SharedGroups* shared)
{
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    if (!db.isOpen())
        return false;
    // The administrator's groups come first, right after "All"; whether they could be read
    // does not matter for the user's own.
    const SharedGroups outcome = ImportSharedGroups(tree, sharedFile);
    if (shared)
        *shared = outcome;
    QSqlQuery rows(db);
    if (!selectRows(db, rows))
        return false;
    ReadGroupItems(rows, tree, false);
    return true;
}

GroupsDatabase::SharedGroups GroupsDatabase::ImportSharedGroups(UserTreeModel& tree, const QString& sharedFile)
{
    const QFileInfo info(sharedFile);
    if (sharedFile.isEmpty() || (!info.exists() && !info.isSymLink()))
        return SharedGroups::Missing;
    // Opened in place, a file in WAL mode needs a writable folder for its shared-memory index,
    // and locks do not hold on network file systems; a private copy needs neither. Pipes and
    // folders never reach the driver.
    QTemporaryDir snapshot;
    const QString copy = snapshot.filePath(QStringLiteral("QMGroups.db"));
    if (!snapshot.isValid() || !copyShared(sharedFile, copy))
        return SharedGroups::Unreadable;

    const QString name = QStringLiteral("qmgroups-%1").arg(g_sharedConnectionCounter.fetchAndAddRelaxed(1));
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(copy);
        if (db.open()) {
            QSqlQuery rows(db);
            // A garbage file fails here ("not a database"), and so does a file without the
            // table or with something else in its place: no "Default" item then.
            if (selectRows(db, rows))
                ok = ReadGroupItems(rows, tree, true);
            else
                qCWarning(lcStore) << sharedFile << "holds no readable table Tree";
            rows.finish();
            db.close();
        } else {
            qCWarning(lcStore) << "cannot open" << sharedFile << db.lastError().text();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok ? SharedGroups::Read : SharedGroups::Unreadable;
}

bool GroupsDatabase::ReadGroupItems(QSqlQuery& rows, UserTreeModel& tree, bool shared)
{
    QModelIndex defaultItem;
    if (shared) {
        // The shared file's top level sits one level down, under "Default".
        defaultItem = tree.appendItem(QModelIndex(), tree.defaultText(), false);
        if (!defaultItem.isValid())
            return false;
    }
    const int offset = shared ? 1 : 0;
    int currentLevel = 0;
    QModelIndex currentParent;
    QModelIndex last = defaultItem;
    int count = 0;
    while (count < MaxRows && rows.next()) {
        // A row whose depth is not a byte cannot be placed; it is skipped.
        const QVariant deep = rows.value(0);
        bool ok = false;
        const qlonglong stored = deep.isNull() ? -1 : deep.toLongLong(&ok);
        if (!ok || stored < 0 || stored > MaxDepth)
            continue;
        const int level = int(stored) + offset;
        if (level > currentLevel) {
            // At most one level below the previous row, however large the jump.
            currentParent = last;
            currentLevel = level;
        } else if (level < currentLevel) {
            QModelIndex p = last;
            for (int i = 0; i < currentLevel - level + 1 && p.isValid(); ++i) {
                // Shared rows never climb out of "Default".
                if (shared && p == defaultItem)
                    break;
                p = p.parent();
            }
            currentParent = p;
            currentLevel = level;
        }
        const QString text = rows.value(1).toString().left(MaxNameLength);
        // NULL or empty: a group.
        const QString data = rows.value(2).toString();
        const QModelIndex made = tree.appendItem(currentParent, text, !data.isEmpty(), data);
        if (!made.isValid())
            return false;
        last = made;
        ++count;
    }
    return true;
}

bool GroupsDatabase::WriteGroupItems(const QModelIndex& first, QSqlQuery& insert, const UserTreeModel& tree,
                                     int depth)
{
    if (!first.isValid())
        return true;
    struct Frame
    {
        QModelIndex parent;
        int row;
        int depth;
    };
    std::vector<Frame> stack;
    stack.push_back({first.parent(), first.row(), qBound(0, depth, int(MaxDepth))});
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.row >= tree.rowCount(f.parent)) {
            stack.pop_back();
            continue;
        }
        const QModelIndex item = tree.index(f.row++, 0, f.parent);
        const int d = f.depth;
        const QString text = tree.data(item, Qt::DisplayRole).toString();
        const bool user = tree.isUser(item);
        // "All" and "Default" are skipped with everything below them. A user who happens to
        // be called like them is still a member of his group and is kept.
        if (tree.isReservedName(text) && (d == 0 || !user))
            continue;
        insert.bindValue(0, d);
        insert.bindValue(1, text.left(MaxNameLength));
        if (user) {
            const QString name = tree.computerName(item).left(MaxDataLength);
            insert.bindValue(2, name.isNull() ? QStringLiteral("") : name);
        } else {
            insert.bindValue(2, QVariant(QMetaType::fromType<QString>()));
        }
        if (!insert.exec())
            return false;
        if (tree.rowCount(item) > 0)
            stack.push_back({item, 0, qMin(d + 1, int(MaxDepth))});
    }
    return true;
}

bool GroupsDatabase::SaveGroupTree(const UserTreeModel& tree, const QString& connectionName)
{
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    if (!db.isOpen())
        return false;
    // While the tree shows the network error it holds no groups: the stored ones stay.
    if (tree.isTransportError())
        return false;
    // A file that lost its table would otherwise drop the groups at every close.
    if (!hasTreeTable(db) && !createTreeTable(db))
        return false;

    // All in one transaction: a failure part-way keeps the previously saved groups instead
    // of leaving the table empty or half written.
    const bool transaction = db.transaction();
    bool ok = false;
    {
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("DELETE FROM Tree"))
            && q.prepare(QStringLiteral("INSERT INTO Tree (Deep, RootName, Data) VALUES (?, ?, ?)"))) {
            // Everything after the first root item ("All").
            ok = WriteGroupItems(tree.index(1, 0), q, tree, 0);
        }
    }
    if (transaction) {
        if (ok)
            ok = db.commit();
        if (!ok)
            db.rollback();
    }
    return ok;
}
