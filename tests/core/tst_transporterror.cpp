// A copy that runs the mailslot transport only, on a machine whose network is not up yet (only
// loopback, as at an early autostart): every datagram write fails. The engine shows the transport
// error once and stops once; the leaving notice that fails on the way out must not stop it again
// (that recursion ended the program).
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "core/app/appcore.h"
#include "core/mainui/usertreemodel.h"
#include "core/net/network.h"
#include "nettestutil.h"

class TestTransportError : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void mailslotsOnlyWithoutNetwork()
    {
        if (!inPrivateNetwork())
            QSKIP("needs a private network namespace (scripts/test.sh sets QM_PRIVATE_NET there)");
        QTemporaryDir dir;
        QFile cfg(dir.filePath(QStringLiteral("QMNetwork.cfg")));
        QVERIFY(cfg.open(QIODevice::WriteOnly));
        cfg.write("Use_sockets=FALSE\nPort_mailslot=30041\n");
        cfg.close();
        CAppCore core{CAppCore::Options{dir.path(), QStringLiteral("SELF"), QStringLiteral("me"), {}}};
        core.LoadSettings();
        UserTreeModel tree{QStringLiteral("All"), QStringLiteral("Default")};
        CNetwork network{core, tree};
        tree.setSender(&network); // bound to every address: there is only loopback here

        network.StartTransports(); // the hello to everybody cannot leave
        QVERIFY(tree.isTransportError());
        QVERIFY(network.isStopped());
        network.Stop(); // nothing left to do, and no second leaving notice
        QVERIFY(network.isStopped());
        // A message now is refused, not reported as sent.
        QVERIFY(!network.SendPacket(PacketKind::Message, QStringLiteral("*"), nullptr, 0, QString(),
                                    QStringLiteral("hello")));
    }
};

QTEST_GUILESS_MAIN(TestTransportError)
#include "tst_transporterror.moc"
