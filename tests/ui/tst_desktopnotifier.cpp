// Desktop notifications over a private session bus with a notification server of our own: what
// the server is asked to show, the actions it offers back, and a bus without a server.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include "ui/mainui/desktopnotifier.h"

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
} // namespace

class FakeNotificationServer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QStringList capabilities;
    struct Shown
    {
        QString app, summary, body;
        QStringList actions;
    };
    QList<Shown> shown;
public Q_SLOTS:
    QStringList GetCapabilities() { return capabilities; }
    uint Notify(const QString& app, uint, const QString&, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap&, int)
    {
        shown.append({app, summary, body, actions});
        return uint(shown.size() + 40);
    }
};

Q_DECLARE_METATYPE(DesktopNotifier::Subject)

class TestDesktopNotifier : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        qRegisterMetaType<DesktopNotifier::Subject>();
        // A bus of our own, so that nothing of the desktop answers or is disturbed.
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"),
                        QStringLiteral("--print-address=1")});
        if (!m_daemon.waitForStarted(10000))
            QSKIP("dbus-daemon is not installed");
        QTRY_VERIFY_WITH_TIMEOUT(m_daemon.canReadLine(), 20000);
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        QVERIFY(!m_address.isEmpty());
    }

    void cleanupTestCase()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("server"));
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
        m_daemon.terminate();
        m_daemon.waitForFinished(10000);
    }

    void shown_data()
    {
        QTest::addColumn<QStringList>("capabilities");
        QTest::addColumn<QStringList>("actions"); // as the server receives them
        QTest::addColumn<QString>("body");        // as the server receives it

        const QStringList offered{"default", "Open", "open", "Open", "reply", "Reply"};
        QTest::newRow("actions and markup")
            << QStringList{"body", "actions", "body-markup"} << offered << "bob: <b>1 & 2</b>";
        QTest::newRow("no actions, plain text")
            << QStringList{"body"} << QStringList() << "bob: <b>1 & 2</b>";
    }

    void shown()
    {
        QFETCH(QStringList, capabilities);
        QFETCH(QStringList, actions);
        QFETCH(QString, body);

        QDBusConnection serverBus =
            QDBusConnection::connectToBus(m_address, QStringLiteral("server"));
        FakeNotificationServer server;
        server.capabilities = capabilities;
        QVERIFY(serverBus.registerObject(kPath, &server, QDBusConnection::ExportAllSlots));
        QVERIFY(serverBus.registerService(kService));
        const auto unregister = qScopeGuard([&] {
            serverBus.unregisterService(kService);
            serverBus.unregisterObject(kPath);
        });

        DesktopNotifier notifier(QDBusConnection::connectToBus(m_address, QStringLiteral("client")),
                                 kService);
        QSignalSpy fallback(&notifier, &DesktopNotifier::fallbackNeeded);
        QSignalSpy invoked(&notifier, &DesktopNotifier::actionInvoked);
        // The capabilities are asked first; a notification sent after their answer follows them.
        QTest::qWait(200);
        notifier.notify(QStringLiteral("Received new message"), QStringLiteral("bob: <b>1 & 2</b>"),
                        {{"default", "Open"}, {"open", "Open"}, {"reply", "Reply"}},
                        {DesktopNotifier::Subject::Message, QStringLiteral("PC2")});
        QTRY_COMPARE(server.shown.size(), 1);
        QCOMPARE(server.shown[0].app, QStringLiteral("Quillmere"));
        QCOMPARE(server.shown[0].summary, QStringLiteral("Received new message"));
        QCOMPARE(server.shown[0].actions, actions);
        // A server that reads markup shows what was typed, as typed.
        const bool markup = capabilities.contains(QStringLiteral("body-markup"));
        QCOMPARE(server.shown[0].body, markup ? body.toHtmlEscaped() : body);
        QTest::qWait(100); // the reply with the notification's id
        QCOMPARE(fallback.count(), 0);

        // The user picks "reply" on our notification; one of another program's is ignored.
        for (uint id : {41u, 7u}) {
            QDBusMessage signal =
                QDBusMessage::createSignal(kPath, kService, QStringLiteral("ActionInvoked"));
            signal << id << QStringLiteral("reply");
            QVERIFY(serverBus.send(signal));
        }
        QTRY_COMPARE(invoked.count(), 1);
        QTest::qWait(100);
        QCOMPARE(invoked.count(), 1);
        QCOMPARE(invoked[0][0].toString(), QStringLiteral("reply"));
        const auto subject = invoked[0][1].value<DesktopNotifier::Subject>();
        QCOMPARE(subject.kind, DesktopNotifier::Subject::Message);
        QCOMPARE(subject.computer, QStringLiteral("PC2"));
    }

    // No server on the bus, or no bus at all: the notification is handed back to be shown
    // another way.
    void noServer_data()
    {
        QTest::addColumn<bool>("bus");
        QTest::newRow("bus without a server") << true;
        QTest::newRow("no bus") << false;
    }
    void noServer()
    {
        QFETCH(bool, bus);
        DesktopNotifier notifier(
            bus ? QDBusConnection::connectToBus(m_address, QStringLiteral("client"))
                : QDBusConnection(QStringLiteral("not connected")),
            kService);
        QSignalSpy fallback(&notifier, &DesktopNotifier::fallbackNeeded);
        notifier.notify(QStringLiteral("Common chat"), QStringLiteral("bob> hi"),
                        {{"open", "Open"}},
                        {DesktopNotifier::Subject::ChatLine, QStringLiteral("PC2")});
        QTRY_COMPARE(fallback.count(), 1);
        QCOMPARE(fallback[0][0].toString(), QStringLiteral("Common chat"));
        QCOMPARE(fallback[0][1].toString(), QStringLiteral("bob> hi"));
        QVERIFY(!notifier.serverAvailable());
    }

private:
    QProcess m_daemon;
    QString m_address;
};

QTEST_GUILESS_MAIN(TestDesktopNotifier)
#include "tst_desktopnotifier.moc"
