// Wiring of the tree, the engine and the controller, and the orderly end.
#include "core/app/messengersession.h"

#include "core/app/appcore.h"
#include "core/chat/chatsession.h"
#include "core/files/filetransfermanager.h"
#include "core/mainui/maincontroller.h"
#include "core/mainui/usertreemodel.h"
#include "core/net/network.h"
#include "core/store/groupsdatabase.h"

namespace {
constexpr int kAllText = 57347;
constexpr int kDefaultText = 61217;
} // namespace

MessengerSession::MessengerSession(CAppCore& core, QObject* parent)
    : QObject(parent), m_core(core),
      m_tree(std::make_unique<UserTreeModel>(core.LoadLangString(kAllText), core.LoadLangString(kDefaultText)))
{
    m_network = std::make_unique<CNetwork>(core, *m_tree);
    m_controller = std::make_unique<MainController>(core, *m_network);
    m_chat = std::make_unique<ChatSession>(core, *m_tree, *m_network);
    m_chat->connectNetwork(*m_network);
    m_files = std::make_unique<FileTransferManager>(core, *m_network, *m_tree);

    m_tree->setSender(m_network.get());
    m_tree->setQueuedMessageProbe(
        [this](const QString& name) { return m_network->incoming().hasMessageFrom(name); });
    connect(m_tree.get(), &UserTreeModel::suspendedOnlineChanged, this,
            [this](const QString& name, bool online) { m_core.SetSuspendedOnline(name, online); });

    connect(m_tree.get(), &UserTreeModel::notificationRequested, this,
            [this](int kind) { Q_EMIT notificationRequested(kind, notificationMode(kind)); });
    connect(m_network.get(), &CNetwork::newMessage, this, [this] {
        Q_EMIT notificationRequested(SoundNewMessage, notificationMode(SoundNewMessage));
    });
}

MessengerSession::~MessengerSession()
{
    // The chat, the transfers and the controller use the engine, the engine the tree: gone in
    // that order.
    m_chat.reset();
    m_files.reset();
    m_controller.reset();
    m_network.reset();
    m_tree.reset();
}

void MessengerSession::LoadGroups()
{
    GroupsDatabase::LoadGroupTree(*m_tree);
}

bool MessengerSession::StartEngine()
{
    if (m_shutDown)
        return false;
    m_engineRunning = m_starter ? m_starter(*m_network) : m_network->StartTransports();
    if (m_engineRunning)
        m_controller->start();
    return m_engineRunning;
}

void MessengerSession::Shutdown()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    m_chat->Close();
    m_controller->stop();
    m_core.SetSuspendedOnline(QStringLiteral("*"), false);
    GroupsDatabase::SaveGroupTree(*m_tree);
    m_network->Stop();
    m_engineRunning = false;
    m_network->incoming().clear();
}

int MessengerSession::notificationMode(int kind) const
{
    switch (kind) {
    case SoundNewMessage:
        return m_core.settings().number(SettingKey::NewMsg);
    case SoundNewUser:
        return m_core.settings().number(SettingKey::NewUser);
    case SoundDelUser:
        return m_core.settings().number(SettingKey::DelUser);
    default:
        return 0;
    }
}
