// The user tree as an item model: "All" with everyone on line, the user's own groups, the
// administrator's groups under "Default", and the operations the network and the windows call.
#pragma once

#include <QAbstractItemModel>
#include <QDateTime>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "core/net/peerconnection.h"

class TreeSender;

class UserTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Role {
        ImageRole = Qt::UserRole + 1, // int, index into the tree's image list (see Image)
        SelectedImageRole,            // int, image shown while the item is selected
        ComputerNameRole,             // QString, user items only
        IsGroupRole,                  // bool
        IsUserRole,                   // bool
        HasConnectionRole,            // bool, the user entry records a live connection
    };
    // Indexes of the shared image list.
    enum Image { GroupImage = 0, OnlineImage = 1, OfflineImage = 2, AwayImage = 3, BusyImage = 4,
                 UnreadImage = 5 };
    // Status codes of the presence protocol.
    static constexpr quint8 StatusOnline = 3;
    static constexpr quint8 StatusLeft = 4;
    static constexpr quint8 StatusAway = 5;
    static constexpr quint8 StatusBusy = 6;
    // chatEvent value of a presence change that carries no chat news.
    static constexpr quint8 NoChatEvent = 255;
    // Chat flags of a presence packet.
    static constexpr quint8 ChatJoined = 5;
    // Sound kinds requested through notificationRequested().
    static constexpr int SoundNewUser = 2;
    static constexpr int SoundDelUser = 3;
    // NetBIOS computer names: 15 characters (16 bytes with the terminator on the wire side).
    static constexpr int MaxComputerName = 15;
    // Most users listed under "All". Far above any office, low enough that presence from
    // made-up computer names cannot grow the tree (and every walk over it) without end.
    static constexpr int MaxUsersInAll = 5000;

    enum class DropResult {
        Ignored, // no usable target or nothing draggable: nothing happens, no beep
        Refused, // the view beeps; nothing changed
        Done,    // copied and/or removed as the rules say
    };

    // Texts of "All" and "Default" from the string table (the language module first).
    explicit UserTreeModel(QObject* parent = nullptr);
    UserTreeModel(const QString& allText, const QString& defaultText, QObject* parent = nullptr);
    ~UserTreeModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // EditRole on a group renames it (refusing the reserved names with message 57354).
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Seams filled by the engine and the main window.
    void setSender(TreeSender* sender) { m_sender = sender; }
    void setQueuedMessageProbe(std::function<bool(const QString& name)> probe) { m_probe = std::move(probe); }
    // Whether the common chat window exists; presence changes of users in "All" are mirrored
    // to it through chatParticipantChanged() only while it does.
    void setChatOpen(bool open) { m_chatOpen = open; }
    bool isChatOpen() const { return m_chatOpen; }

    QString allText() const { return m_allText; }
    QString defaultText() const { return m_defaultText; }
    // After a language change: "All" and the administrator's "Default" show the new texts.
    // "Default" is renamed only where it stands, right after "All": the user's own first group
    // keeps its name when there is no "Default".
    void RetranslateRoots(const QString& allText, const QString& defaultText);
    // The first root item ("All"); invalid while the network error is shown.
    QModelIndex allItem() const;
    // "All" or "Default", as the program shows them or in English.
    bool isReservedName(const QString& text) const;
    // Status code to image: 3 online, 4 offline, 5 away, 6 busy; anything else shows online.
    static int imageForStatus(quint8 status);

    // Presence change from the network or the preferences. True when the user was newly added
    // under "All" (the dispatcher then answers with the own status). With MaxUsersInAll users
    // listed, a new computer takes the place of the earliest listed one without an open
    // connection that names him (as if he had left); when there is none, it is ignored.
    bool UpdateUser(const QString& name, const QString& displayName, quint8 status,
                    CPeerConnection* connection, quint8 chatEvent);
    // The user leaves, exactly as a presence change with status 4 (used for the own entry
    // when "show me" is switched off).
    void RemoveUser(const QString& name);
    // First user item called `name` ("**": any user item), optionally only one with a
    // connection. childrenOnly: the direct children of start. Otherwise depth-first from
    // start (invalid start: the first root item) through its following siblings' subtrees.
    QModelIndex FindUserItem(const QString& name, const QModelIndex& start = QModelIndex(),
                             bool childrenOnly = false, bool needConnection = false) const;
    CPeerConnection* UserConnection(const QModelIndex& item) const;
    // Records a connection for every item of the user that has none (a connection this copy
    // opened to introduce itself, on which the peer may never speak first).
    void SetUserConnection(const QString& name, CPeerConnection* connection);
    QString computerName(const QModelIndex& item) const;
    bool isGroup(const QModelIndex& item) const;
    bool isUser(const QModelIndex& item) const;
    bool HasQueuedMessageFrom(const QString& name) const;

    // Sends a message (kind 0) to every on-line member of the group and its subgroups, once
    // per computer name.
    void SendToGroup(const QModelIndex& group, const QString& text, quint8 flag, const QDateTime& sendTime);
    // The current status to every user item in the tree, copies included.
    void AnnounceToAll();
    // The chat-joined notice to every user directly under "All".
    void AnnounceChatJoin();

    // Replaces the tree by three error lines (string ids) and locks it for good.
    void ShowTransportError(int id1, int id2, int id3);
    bool isTransportError() const { return m_transportError; }

    // "New group" as the last root item; the view starts editing it. Invalid when locked.
    QModelIndex addGroup();
    // The group an item belongs to: the item itself, or its parent for a user item.
    QModelIndex groupOf(const QModelIndex& item) const;
    bool canEdit(const QModelIndex& item) const;
    bool canDelete(const QModelIndex& item) const;
    // Deletes the item (a user item or a whole group) when canDelete() allows it.
    bool deleteItem(const QModelIndex& item);

    bool canDrag(const QModelIndex& item) const;
    // The group a drop on `hovered` goes to: the item itself, or its parent for a user item.
    QModelIndex dropTarget(const QModelIndex& hovered) const;
    // Drops `dragged` on `hovered`. On Done, *expand (if given) is the target to expand.
    DropResult drop(const QModelIndex& dragged, const QModelIndex& hovered, QModelIndex* expand = nullptr);

    // One blink step: every item of a user with a queued message swaps its image and its
    // selected image with the unread image.
    void BlinkStep();
    // Once nothing from `name` waits any more, its items show their status image again.
    void ClearUnreadMark(const QString& name);

    // Appends an item as the last child of parent: a user (offline image, computer name) or a
    // group. Used when groups are loaded.
    QModelIndex appendItem(const QModelIndex& parent, const QString& text, bool user,
                           const QString& computerName = QString());

Q_SIGNALS:
    // A sound of the notification kinds (SoundNewUser, SoundDelUser).
    void notificationRequested(int kind);
    // The user's suspended messages become deliverable (true) or wait again (false).
    void suspendedOnlineChanged(const QString& name, bool online);
    // A presence change of a user listed in "All" while the chat window exists; status 4 means
    // the user leaves the chat too. connection: the packet's, else the one recorded in "All".
    void chatParticipantChanged(const QString& name, const QString& displayName, quint8 status,
                                CPeerConnection* connection, quint8 chatEvent);
    // The tree now shows the error lines; the view disables itself.
    void transportErrorShown();

private:
    struct Node;

    Node* nodeOf(const QModelIndex& index) const;
    QModelIndex indexOf(const Node* node) const;
    Node* allNode() const;
    bool isReservedGroup(const Node* node) const;
    Node* findUser(const QString& name, Node* parentOfFirst, size_t firstRow, bool needConnection) const;
    Node* insertNode(Node* parent, size_t row, std::unique_ptr<Node> node);
    Node* insertSorted(Node* parent, std::unique_ptr<Node> node);
    void removeNode(Node* node);
    void copySubtree(const Node* source, Node* target);
    void notifyChanged(const Node* node);
    template <typename F>
    Node* walk(Node* parentOfFirst, size_t firstRow, F&& visit) const;

    Node* userToGiveWay() const;

    std::unique_ptr<Node> m_root;
    quint64 m_addedCount = 0; // numbers the users added under "All", in order
    QString m_allText;
    QString m_defaultText;
    TreeSender* m_sender = nullptr;
    std::function<bool(const QString&)> m_probe;
    bool m_chatOpen = false;
    bool m_transportError = false;
};
