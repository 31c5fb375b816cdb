// The user tree model: its items, presence updates, groups, drag and drop, blinking and the
// sends that walk the tree.
#include "core/mainui/usertreemodel.h"

#include <QHash>
#include <QLoggingCategory>
#include <QSet>
#include <algorithm>

#include "core/app/appcore.h"
#include "core/app/stringtable.h"
#include "core/mainui/treesender.h"

// Users the tree cannot list.
Q_LOGGING_CATEGORY(lcTree, "qm.mainui")

namespace {

constexpr int kAllString = 57347;
constexpr int kNewGroupString = 57353;
constexpr int kReservedNameString = 57354;
constexpr int kDefaultString = 61217;

QString langString(int id)
{
    if (const CAppCore* core = CAppCore::instance())
        return core->LoadLangString(id);
    return StringTable::english(id);
}

// A name the tree can hold for a user: what a computer can be called on the network. "*" and
// "**" address everybody and groups, so a peer calling itself that must not reach the tree.
bool isUsableComputerName(const QString& name)
{
    return !name.isEmpty() && name.size() <= UserTreeModel::MaxComputerName
           && name != QLatin1String("*") && name != QLatin1String("**");
}

} // namespace

struct UserTreeModel::Node
{
    enum class Kind { Root, Group, User, Line };

    Kind kind = Kind::Group;
    QString text;
    int image = GroupImage;
    int selectedImage = GroupImage;
    // The user entry (user items only): computer name and the connection last heard on.
    QString name;
    QPointer<CPeerConnection> connection;
    // Under "All": when the user was added (m_addedCount).
    quint64 added = 0;

    Node* parent = nullptr;
    std::vector<std::unique_ptr<Node>> children;

    // Where the node was last seen among its siblings: right unless siblings were inserted or
    // removed before it since, so a large group is not searched for every index made.
    mutable size_t rowHint = 0;

    int row() const
    {
        if (!parent)
            return 0;
        const auto& siblings = parent->children;
        if (rowHint < siblings.size() && siblings[rowHint].get() == this)
            return int(rowHint);
        for (size_t i = 0; i < siblings.size(); ++i) {
            if (siblings[i].get() == this) {
                rowHint = i;
                return int(i);
            }
        }
        return 0;
    }
    bool isUser() const { return kind == Kind::User; }
    bool isGroup() const { return kind == Kind::Group; }
    // The image that follows from the status while the item blinks with the unread one.
    int statusImage() const { return image != UnreadImage ? image : selectedImage; }
    bool blinks() const { return image == UnreadImage || selectedImage == UnreadImage; }
};

UserTreeModel::UserTreeModel(QObject* parent)
    : UserTreeModel(langString(kAllString), langString(kDefaultString), parent)
{
}

UserTreeModel::UserTreeModel(const QString& allText, const QString& defaultText, QObject* parent)
    : QAbstractItemModel(parent), m_root(std::make_unique<Node>()), m_allText(allText),
      m_defaultText(defaultText)
{
    m_root->kind = Node::Kind::Root;
    auto all = std::make_unique<Node>();
    all->text = m_allText;
    all->parent = m_root.get();
    m_root->children.push_back(std::move(all));
}

UserTreeModel::~UserTreeModel() = default;

// ---- item model -------------------------------------------------------------------------

UserTreeModel::Node* UserTreeModel::nodeOf(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this)
        return m_root.get();
    return static_cast<Node*>(index.internalPointer());
}

QModelIndex UserTreeModel::indexOf(const Node* node) const
{
    if (!node || node == m_root.get())
        return QModelIndex();
    return createIndex(node->row(), 0, const_cast<Node*>(node));
}

QModelIndex UserTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0 || (parent.isValid() && parent.column() != 0))
        return QModelIndex();
    const Node* p = nodeOf(parent);
    if (size_t(row) >= p->children.size())
        return QModelIndex();
    return createIndex(row, 0, p->children[size_t(row)].get());
}

QModelIndex UserTreeModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return QModelIndex();
    return indexOf(nodeOf(child)->parent);
}

int UserTreeModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return int(nodeOf(parent)->children.size());
}

int UserTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant UserTreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const Node* n = nodeOf(index);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return n->text;
    case ImageRole:
        return n->kind == Node::Kind::Line ? QVariant() : QVariant(n->image);
    case SelectedImageRole:
        return n->kind == Node::Kind::Line ? QVariant() : QVariant(n->selectedImage);
    case ComputerNameRole:
        return n->isUser() ? QVariant(n->name) : QVariant();
    case IsGroupRole:
        return n->isGroup();
    case IsUserRole:
        return n->isUser();
    case HasConnectionRole:
        return n->isUser() && !n->connection.isNull();
    default:
        return QVariant();
    }
}

bool UserTreeModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !canEdit(index))
        return false;
    const QString text = value.toString();
    if (isReservedName(text)) {
        if (const CAppCore* core = CAppCore::instance())
            core->showMessage(kReservedNameString, UserInterface::Icon::Exclamation);
        return false;
    }
    Node* n = nodeOf(index);
    if (n->text != text) {
        n->text = text;
        notifyChanged(n);
    }
    return true;
}

Qt::ItemFlags UserTreeModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return m_transportError ? Qt::NoItemFlags : Qt::ItemIsDropEnabled;
    if (m_transportError)
        return Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
    if (canDrag(index))
        f |= Qt::ItemIsDragEnabled;
    if (canEdit(index))
        f |= Qt::ItemIsEditable;
    return f;
}

// ---- structure helpers ------------------------------------------------------------------

UserTreeModel::Node* UserTreeModel::allNode() const
{
    if (m_transportError || m_root->children.empty())
        return nullptr;
    return m_root->children.front().get();
}

QModelIndex UserTreeModel::allItem() const
{
    return indexOf(allNode());
}

void UserTreeModel::RetranslateRoots(const QString& allText, const QString& defaultText)
{
    Node* all = allNode();
    Node* standard = nullptr;
    if (all && m_root->children.size() > 1) {
        Node* second = m_root->children[1].get();
        if (second->isGroup() && second->text == m_defaultText)
            standard = second;
    }
    m_allText = allText;
    m_defaultText = defaultText;
    if (all && all->text != allText) {
        all->text = allText;
        notifyChanged(all);
    }
    if (standard && standard->text != defaultText) {
        standard->text = defaultText;
        notifyChanged(standard);
    }
}

bool UserTreeModel::isReservedName(const QString& text) const
{
    return text == QLatin1String("All") || text == QLatin1String("Default") || text == m_allText
           || text == m_defaultText;
}

bool UserTreeModel::isReservedGroup(const Node* node) const
{
    return node && node->isGroup() && isReservedName(node->text);
}

int UserTreeModel::imageForStatus(quint8 status)
{
    // Codes 3 to 6 map onto images 1 to 4. Anything else a peer may send would point past the
    // status images (7 would even read as "unread"), so it shows as on line.
    if (status >= StatusOnline && status <= StatusBusy)
        return status - 2;
    return OnlineImage;
}

// Pre-order over the children of parentOfFirst from firstRow on, each with its whole subtree.
// visit returns true to stop; the node it stopped at is returned. The tree must not change
// while walking.
template <typename F>
UserTreeModel::Node* UserTreeModel::walk(Node* parentOfFirst, size_t firstRow, F&& visit) const
{
    std::vector<std::pair<Node*, size_t>> stack;
    stack.emplace_back(parentOfFirst, firstRow);
    while (!stack.empty()) {
        Node* p = stack.back().first;
        const size_t i = stack.back().second;
        if (i >= p->children.size()) {
            stack.pop_back();
            continue;
        }
        ++stack.back().second;
        Node* n = p->children[i].get();
        if (visit(n))
            return n;
        if (!n->children.empty())
            stack.emplace_back(n, 0);
    }
    return nullptr;
}

UserTreeModel::Node* UserTreeModel::findUser(const QString& name, Node* parentOfFirst, size_t firstRow,
                                             bool needConnection) const
{
    const bool any = name == QLatin1String("**");
    return walk(parentOfFirst, firstRow, [&](Node* n) {
        return n->isUser() && (any || n->name == name) && (!needConnection || !n->connection.isNull());
    });
}

UserTreeModel::Node* UserTreeModel::insertNode(Node* parent, size_t row, std::unique_ptr<Node> node)
{
    Node* raw = node.get();
    node->parent = parent;
    node->rowHint = row;
    beginInsertRows(indexOf(parent), int(row), int(row));
    parent->children.insert(parent->children.begin() + std::ptrdiff_t(row), std::move(node));
    endInsertRows();
    return raw;
}

// Before the first child whose text sorts after the new one (case-insensitive), as a sorted
// insertion into the tree control places it.
UserTreeModel::Node* UserTreeModel::insertSorted(Node* parent, std::unique_ptr<Node> node)
{
    const auto& siblings = parent->children;
    size_t row = 0;
    while (row < siblings.size()
           && QString::compare(siblings[row]->text, node->text, Qt::CaseInsensitive) <= 0)
        ++row;
    return insertNode(parent, row, std::move(node));
}

void UserTreeModel::removeNode(Node* node)
{
    Node* p = node->parent;
    const int row = node->row();
    beginRemoveRows(indexOf(p), row, row);
    p->children.erase(p->children.begin() + row);
    endRemoveRows();
}

void UserTreeModel::notifyChanged(const Node* node)
{
    const QModelIndex i = indexOf(node);
    Q_EMIT dataChanged(i, i);
}

// ---- presence ---------------------------------------------------------------------------

bool UserTreeModel::UpdateUser(const QString& name, const QString& displayName, quint8 status,
                               CPeerConnection* connection, quint8 chatEvent)
{
    // The error display has no "All" to put anyone under; the transports are stopped by then.
    Node* all = allNode();
    if (!all || !isUsableComputerName(name))
        return false;

    // Everything is decided and done on the tree first; the signals go out at the end, so that
    // whatever the receivers do to the tree cannot pull items from under this walk.
    const bool leaves = status == StatusLeft;
    Node* first = findUser(name, m_root.get(), 0, false);
    Node* inAll = first && first->parent == all ? first : nullptr;
    const bool mirrorToChat = m_chatOpen && inAll;
    const QPointer<CPeerConnection> chatConnection = connection ? connection : inAll ? inAll->connection.data() : nullptr;

    // A full "All" makes room (see userToGiveWay()); when nobody gives way the newcomer waits
    // until someone leaves.
    QString gaveWay;
    bool added = false;
    if (!inAll && !leaves && chatEvent == NoChatEvent && all->children.size() >= size_t(MaxUsersInAll)) {
        Node* victim = userToGiveWay();
        if (!victim) {
            qCWarning(lcTree).nospace() << name << " is not listed: \"All\" holds " << MaxUsersInAll
                                        << " users who all answer on their connections";
            return false;
        }
        qCWarning(lcTree).nospace() << victim->name << " gives way to " << name << ": \"All\" holds "
                                    << MaxUsersInAll << " users";
        gaveWay = victim->name;
        removeNode(victim);
        walk(m_root.get(), 0, [&](Node* n) {
            if (!n->isUser() || n->name != gaveWay)
                return false;
            const int selected = n->blinks() ? int(UnreadImage) : int(OfflineImage);
            if (n->image != OfflineImage || n->selectedImage != selected) {
                n->image = OfflineImage;
                n->selectedImage = selected;
                notifyChanged(n);
            }
            return false;
        });
    }
    if (!inAll && !leaves && chatEvent == NoChatEvent) {
        auto n = std::make_unique<Node>();
        n->added = ++m_addedCount;
        n->kind = Node::Kind::User;
        n->text = displayName;
        n->image = n->selectedImage = imageForStatus(status);
        n->name = name;
        n->connection = connection;
        insertSorted(all, std::move(n));
        added = true;
    }
    const bool removed = inAll && leaves;
    if (removed)
        removeNode(inAll);

    // Every item of the user, the copies in groups included.
    const int image = imageForStatus(status);
    walk(m_root.get(), 0, [&](Node* n) {
        if (!n->isUser() || n->name != name)
            return false;
        bool changed = false;
        if (connection && n->connection != connection) {
            n->connection = connection;
            changed = true;
        }
        if (!displayName.isEmpty() && displayName != n->text) {
            n->text = displayName;
            changed = true;
        }
        const int selected = n->blinks() ? int(UnreadImage) : image;
        if (n->image != image || n->selectedImage != selected) {
            n->image = image;
            n->selectedImage = selected;
            changed = true;
        }
        if (changed)
            notifyChanged(n);
        return false;
    });

    if (!gaveWay.isEmpty()) {
        if (m_chatOpen)
            Q_EMIT chatParticipantChanged(gaveWay, QString(), StatusLeft, nullptr, NoChatEvent);
        Q_EMIT suspendedOnlineChanged(gaveWay, false);
    }
    if (leaves)
        Q_EMIT notificationRequested(SoundDelUser);
    if (mirrorToChat)
        Q_EMIT chatParticipantChanged(name, displayName, status, chatConnection.data(), chatEvent);
    if (added) {
        Q_EMIT notificationRequested(SoundNewUser);
        Q_EMIT suspendedOnlineChanged(name, true);
    }
    if (removed)
        Q_EMIT suspendedOnlineChanged(name, false);
    return added;
}

UserTreeModel::Node* UserTreeModel::userToGiveWay() const
{
    // A user holds his place while the connection recorded for him is open and speaks for him
    // (a connection's name follows the computer of its latest packet). Names that never answer
    // have none: made up in datagrams, nothing could connect to them; made up on one connection,
    // it names the latest of them only. So a flood of made-up names replaces itself, earliest
    // first, and never the copies that are really there.
    Node* victim = nullptr;
    for (const auto& c : allNode()->children) {
        const bool holds = c->connection && c->connection->peerName() == c->name;
        if (c->isUser() && !holds && (!victim || c->added < victim->added))
            victim = c.get();
    }
    return victim;
}

void UserTreeModel::RemoveUser(const QString& name)
{
    UpdateUser(name, QString(), StatusLeft, nullptr, NoChatEvent);
}

QModelIndex UserTreeModel::FindUserItem(const QString& name, const QModelIndex& start, bool childrenOnly,
                                        bool needConnection) const
{
    if (childrenOnly) {
        const Node* p = nodeOf(start);
        const bool any = name == QLatin1String("**");
        for (const auto& c : p->children) {
            if (c->isUser() && (any || c->name == name) && (!needConnection || !c->connection.isNull()))
                return indexOf(c.get());
        }
        return QModelIndex();
    }
    if (!start.isValid())
        return indexOf(findUser(name, m_root.get(), 0, needConnection));
    const Node* s = nodeOf(start);
    return indexOf(findUser(name, s->parent, size_t(s->row()), needConnection));
}

void UserTreeModel::SetUserConnection(const QString& name, CPeerConnection* connection)
{
    if (!connection || m_transportError)
        return;
    walk(m_root.get(), 0, [&](Node* n) {
        if (n->isUser() && n->name == name && n->connection.isNull()) {
            n->connection = connection;
            notifyChanged(n);
        }
        return false;
    });
}

CPeerConnection* UserTreeModel::UserConnection(const QModelIndex& item) const
{
    if (!item.isValid())
        return nullptr;
    const Node* n = nodeOf(item);
    return n->isUser() ? n->connection.data() : nullptr;
}

QString UserTreeModel::computerName(const QModelIndex& item) const
{
    if (!item.isValid())
        return QString();
    const Node* n = nodeOf(item);
    return n->isUser() ? n->name : QString();
}

bool UserTreeModel::isGroup(const QModelIndex& item) const
{
    return item.isValid() && nodeOf(item)->isGroup();
}

bool UserTreeModel::isUser(const QModelIndex& item) const
{
    return item.isValid() && nodeOf(item)->isUser();
}

bool UserTreeModel::HasQueuedMessageFrom(const QString& name) const
{
    return m_probe && m_probe(name);
}

// ---- sends ------------------------------------------------------------------------------

namespace {
// A send target taken off the tree before anything is sent: a failing send removes the user
// from the tree (and may delete the connection), which must not touch a walk in progress.
struct Target
{
    QString name;
    QString displayName;
    QPointer<CPeerConnection> connection;
};
} // namespace

void UserTreeModel::SendToGroup(const QModelIndex& group, const QString& text, quint8 flag,
                                const QDateTime& sendTime)
{
    if (!m_sender || !group.isValid() || m_transportError)
        return;
    std::vector<Target> targets;
    QSet<QString> seen;
    walk(nodeOf(group), 0, [&](Node* n) {
        // A member shown off line (as image or, while blinking, as selected image) gets
        // nothing; a user who sits in the group and in one of its subgroups gets it once.
        if (n->isUser() && n->image != OfflineImage && n->selectedImage != OfflineImage
            && !seen.contains(n->name)) {
            seen.insert(n->name);
            targets.push_back({n->name, n->text, n->connection});
        }
        return false;
    });
    for (const Target& t : targets)
        m_sender->sendPacket(0, t.name, t.connection.data(), flag, t.displayName, text,
                             QStringLiteral("0"), sendTime);
}

void UserTreeModel::AnnounceToAll()
{
    if (!m_sender || m_transportError)
        return;
    std::vector<Target> targets;
    walk(m_root.get(), 0, [&](Node* n) {
        if (n->isUser())
            targets.push_back({n->name, QString(), n->connection});
        return false;
    });
    const quint8 status = m_sender->currentStatus();
    for (const Target& t : targets)
        m_sender->sendPacket(status, t.name, t.connection.data(), 0, QString(), QString(),
                             QStringLiteral("0"), QDateTime());
}

void UserTreeModel::AnnounceChatJoin()
{
    const Node* all = allNode();
    if (!m_sender || !all)
        return;
    std::vector<Target> targets;
    for (const auto& c : all->children) {
        if (c->isUser())
            targets.push_back({c->name, QString(), c->connection});
    }
    const quint8 status = m_sender->currentStatus();
    for (const Target& t : targets)
        m_sender->sendPacket(status, t.name, t.connection.data(), ChatJoined, QString(), QString(),
                             QStringLiteral("0"), QDateTime());
}

// ---- error display ----------------------------------------------------------------------

void UserTreeModel::ShowTransportError(int id1, int id2, int id3)
{
    beginResetModel();
    m_root->children.clear();
    m_transportError = true;
    for (int id : {id1, id2, id3}) {
        auto line = std::make_unique<Node>();
        line->kind = Node::Kind::Line;
        line->text = langString(id);
        line->image = line->selectedImage = -1;
        line->parent = m_root.get();
        line->rowHint = m_root->children.size();
        m_root->children.push_back(std::move(line));
    }
    endResetModel();
    Q_EMIT transportErrorShown();
}

// ---- groups -----------------------------------------------------------------------------

QModelIndex UserTreeModel::addGroup()
{
    if (m_transportError)
        return QModelIndex();
    auto n = std::make_unique<Node>();
    n->text = langString(kNewGroupString);
    return indexOf(insertNode(m_root.get(), m_root->children.size(), std::move(n)));
}

QModelIndex UserTreeModel::groupOf(const QModelIndex& item) const
{
    if (!item.isValid() || m_transportError)
        return QModelIndex();
    const Node* n = nodeOf(item);
    return n->isUser() ? indexOf(n->parent) : item;
}

bool UserTreeModel::canEdit(const QModelIndex& item) const
{
    if (!item.isValid() || m_transportError)
        return false;
    const Node* n = nodeOf(item);
    return n->isGroup() && !isReservedName(n->text);
}

bool UserTreeModel::canDelete(const QModelIndex& item) const
{
    if (!item.isValid() || m_transportError)
        return false;
    const Node* n = nodeOf(item);
    const Node* group = n->isUser() && n->parent != m_root.get() ? n->parent : n;
    // "All" is the first root item: a reserved name without a previous sibling. "Default"
    // follows it and may go (it returns at the next start).
    return !isReservedName(group->text) || group->row() > 0;
}

bool UserTreeModel::deleteItem(const QModelIndex& item)
{
    if (!canDelete(item))
        return false;
    removeNode(nodeOf(item));
    return true;
}

// ---- drag and drop ----------------------------------------------------------------------

bool UserTreeModel::canDrag(const QModelIndex& item) const
{
    if (!item.isValid() || m_transportError)
        return false;
    const Node* n = nodeOf(item);
    return n->isUser() || (n->isGroup() && !isReservedName(n->text));
}

QModelIndex UserTreeModel::dropTarget(const QModelIndex& hovered) const
{
    if (!hovered.isValid() || m_transportError)
        return QModelIndex();
    const Node* n = nodeOf(hovered);
    if (n->isUser())
        return indexOf(n->parent); // invalid for a user at the top level: no target
    return n->isGroup() ? hovered : QModelIndex();
}

void UserTreeModel::copySubtree(const Node* source, Node* target)
{
    auto copy = std::make_unique<Node>();
    copy->kind = source->kind;
    copy->text = source->text;
    copy->image = source->image;
    copy->selectedImage = source->selectedImage;
    copy->name = source->name;
    copy->connection = source->connection;
    Node* made = insertSorted(target, std::move(copy));
    for (const auto& c : source->children)
        copySubtree(c.get(), made);
}

UserTreeModel::DropResult UserTreeModel::drop(const QModelIndex& dragged, const QModelIndex& hovered,
                                              QModelIndex* expand)
{
    if (expand)
        *expand = QModelIndex();
    const QModelIndex targetIndex = dropTarget(hovered);
    if (!canDrag(dragged) || !targetIndex.isValid())
        return DropResult::Ignored;
    Node* d = nodeOf(dragged);
    Node* t = nodeOf(targetIndex);
    if (t == d->parent)
        return DropResult::Refused;
    for (const Node* p = t; p; p = p->parent) {
        if (p == d)
            return DropResult::Refused; // onto itself or into its own subtree
    }

    Node* oldParent = d->parent;
    // Nothing is ever added to "All" or "Default", and a group holds one item per user.
    if (!isReservedGroup(t) && (!d->isUser() || !FindUserItem(d->name, indexOf(t), true).isValid()))
        copySubtree(d, t);
    // A user taken from "All" or "Default" stays there: the drop made a copy.
    if (d->isGroup() || !isReservedGroup(oldParent))
        removeNode(d);
    if (expand)
        *expand = indexOf(t);
    return DropResult::Done;
}

// ---- blinking ---------------------------------------------------------------------------

void UserTreeModel::BlinkStep()
{
    if (!m_probe || m_transportError)
        return;
    QHash<QString, bool> queued;
    walk(m_root.get(), 0, [&](Node* n) {
        if (!n->isUser())
            return false;
        auto it = queued.find(n->name);
        if (it == queued.end())
            it = queued.insert(n->name, m_probe(n->name));
        if (!it.value())
            return false;
        // Image and selected image trade places with the unread image, so the item alternates
        // between its status and the unread mark whether or not it is selected.
        const int image = n->image == n->selectedImage ? int(UnreadImage) : n->selectedImage;
        n->selectedImage = n->image;
        n->image = image;
        notifyChanged(n);
        return false;
    });
}

void UserTreeModel::ClearUnreadMark(const QString& name)
{
    if (HasQueuedMessageFrom(name))
        return;
    walk(m_root.get(), 0, [&](Node* n) {
        if (n->isUser() && n->name == name && n->blinks()) {
            n->image = n->selectedImage = n->statusImage();
            notifyChanged(n);
        }
        return false;
    });
}

// ---- loading ----------------------------------------------------------------------------

QModelIndex UserTreeModel::appendItem(const QModelIndex& parent, const QString& text, bool user,
                                      const QString& computerName)
{
    if (m_transportError)
        return QModelIndex();
    Node* p = nodeOf(parent);
    auto n = std::make_unique<Node>();
    n->text = text;
    if (user) {
        n->kind = Node::Kind::User;
        n->image = n->selectedImage = OfflineImage;
        n->name = computerName.left(MaxComputerName);
    }
    const size_t row = p->children.size();
    return createIndex(int(row), 0, insertNode(p, row, std::move(n)));
}
