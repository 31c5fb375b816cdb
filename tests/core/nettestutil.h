// Helpers shared by the tests that use real sockets: whether the test runs in a private network
// namespace, and a copy named SELF that speaks TCP only on 127.0.0.1.
#pragma once

#include <QFile>
#include <QNetworkInterface>
#include <QTemporaryDir>
#include <memory>

#include "core/app/appcore.h"
#include "core/mainui/usertreemodel.h"
#include "core/net/network.h"

// Only loopback is up: nothing a test sends can leave the machine.
inline bool onlyLoopbackIsUp()
{
    for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces())
        if ((iface.flags() & QNetworkInterface::IsUp) && !(iface.flags() & QNetworkInterface::IsLoopBack))
            return false;
    return true;
}

// scripts/test.sh sets QM_PRIVATE_NET inside the namespace it makes.
inline bool inPrivateNetwork()
{
    return qEnvironmentVariableIsSet("QM_PRIVATE_NET") && onlyLoopbackIsUp();
}

// A copy named SELF in a temporary home, its network engine bound to 127.0.0.1 with the socket
// transport only (not started).
struct SocketsOnlyCopy
{
    QTemporaryDir dir;
    std::unique_ptr<CAppCore> core;
    UserTreeModel tree{QStringLiteral("All"), QStringLiteral("Default")};
    std::unique_ptr<CNetwork> network;

    SocketsOnlyCopy(quint16 port, quint16 broadcastPort)
    {
        QFile cfg(dir.filePath(QStringLiteral("QMNetwork.cfg")));
        if (cfg.open(QIODevice::WriteOnly))
            cfg.write("Use_mailslots=FALSE\nPort_normal=" + QByteArray::number(port) + "\nPort_broadcast="
                      + QByteArray::number(broadcastPort) + "\nWaitConnect_Time=2\n");
        cfg.close();
        core = std::make_unique<CAppCore>(CAppCore::Options{dir.path(), QStringLiteral("SELF"), QStringLiteral("me"), {}});
        core->LoadSettings();
        network = std::make_unique<CNetwork>(*core, tree);
        tree.setSender(network.get());
        network->setBindAddress(QHostAddress(QStringLiteral("127.0.0.1")));
    }

    // The computer is listed with a connection recorded for him.
    bool connected(const QString& computer) const
    {
        const QModelIndex item = tree.FindUserItem(computer, QModelIndex(), false, true);
        return item.isValid() && tree.UserConnection(item);
    }
};
