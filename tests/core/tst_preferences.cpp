// The preferences values: loading with their defaults, the administrator's locks, the checks
// on OK and the apply steps with what they do to the running program.
#include <QtTest>
#include <functional>

#include "core/mainui/usertreemodel.h"
#include "core/prefs/adminlocks.h"
#include "core/prefs/preferencesapply.h"
#include "core/prefs/preferencestarget.h"
#include "core/prefs/preferencesvalues.h"
#include "core/store/archivestore.h"
#include "storetestutil.h"

namespace {

// Writes down every call, in order, as a short line.
class RecordingTarget : public PreferencesTarget
{
public:
    void setTreeColours(quint32 bg, quint32 text) override
    {
        calls << QStringLiteral("colours %1 %2").arg(bg, 0, 16).arg(text, 0, 16);
    }
    void setTreeFont(const QString& face, int size) override
    {
        calls << QStringLiteral("font %1 %2").arg(face).arg(size);
    }
    void setTreeOption(TreeOption option, bool on) override
    {
        static const char* names[] = {"linesAtRoot", "lines", "singleExpand", "hotTracking"};
        calls << QStringLiteral("option %1 %2").arg(QLatin1String(names[int(option)])).arg(on);
    }
    void setTitle(const QString& nick) override { calls << QStringLiteral("title ") + nick; }
    void announceToAll() override { calls << QStringLiteral("announce"); }
    void setAutorun(bool on) override { calls << QStringLiteral("autorun %1").arg(on); }
    void setAlwaysOnTop(bool on) override { calls << QStringLiteral("onTop %1").arg(on); }
    void sendHello() override { calls << QStringLiteral("hello"); }
    void removeOwnEntry() override { calls << QStringLiteral("removeOwn"); }
    void rebuildMenus() override { calls << QStringLiteral("menus"); }
    void retranslateTreeRoots() override { calls << QStringLiteral("roots"); }
    void renewHiddenReceivedWindow() override { calls << QStringLiteral("renewReceived"); }
    void reapplyStatus() override { calls << QStringLiteral("status"); }

    QStringList calls;
};

using Edit = std::function<void(PreferencesValues&)>;

// Every value away from its default, as a user could set it.
void editEverything(PreferencesValues& v)
{
    v.nickname = QStringLiteral("Walrus");
    v.fullName = QStringLiteral("Wally Rus");
    v.department = QStringLiteral("Ice");
    v.jobTitle = QStringLiteral("Diver");
    v.phone = QStringLiteral("555-0101");
    v.room = QStringLiteral("B12");
    v.noShowC = 1;
    v.autoload = 1;
    v.trayOnly = 1;
    v.onTop = 1;
    v.noShowNew = 1;
    v.noShowBusy = 1;
    v.noShowAway = 1;
    v.showMe = 1;
    v.noSave = 1;
    v.addOld = 1;
    v.oneWindow = 0;
    v.screenSave = 0;
    v.onIdle = 1;
    v.idleSeconds = 3600;
    v.notifyReceived = 1;
    v.notifyRead = 1;
    v.desktopNotify = 0;
    v.soundModes = {2, 1, 2};
    v.updatePath = QStringLiteral("/srv/quillmere/");
    v.checkAtStart = 0;
    v.language = QStringLiteral("LangPRF.qm");
    for (size_t i = 0; i < v.colours.size(); ++i)
        v.colours[i] = 0x010203u * quint32(i + 1);
    v.fontName = QStringLiteral("DejaVu Sans");
    v.fontSize = 14;
    v.setLines = 0;
    v.setPlus = 0;
    v.setOneClick = 1;
    v.setHotTrack = 0;
    v.chatPath = QStringLiteral("/tmp/chat.log");
    v.chatLog = 1;
    v.mailPath = QStringLiteral("/tmp/mail.log");
    v.mailLog = 1;
}

QStringList noteTexts(const TestHome& home)
{
    QStringList texts;
    for (const QVariantList& row : rawRows(home.dbPath(),
                                           QStringLiteral("SELECT \"Message\" FROM Messages WHERE SenderName = 'System'")))
        texts << row.value(0).toString();
    return texts;
}

} // namespace

Q_DECLARE_METATYPE(Edit)

class TestPreferences : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void loadsDefaults()
    {
        TestHome home;
        CAppCore& core = home.start();
        const PreferencesValues v = PreferencesValues::load(core);
        const QString dir = core.GetProgramDirectory();
        QCOMPARE(v.nickname, QStringLiteral("tester"));
        QCOMPARE(v.computerName, QStringLiteral("HOSTA"));
        QCOMPARE(v.updatePath, dir);
        QCOMPARE(v.chatPath, dir + QStringLiteral("QMChat.log"));
        QCOMPARE(v.mailPath, dir + QStringLiteral("QMMail.log"));
        QCOMPARE(v.language, QString());
        QCOMPARE(v.fontName, QString());
        QCOMPARE(v.fontSize, 0);
        for (SettingKey key : PreferencesValues::colourKeys())
            QCOMPARE(v.colour(key), Settings::DesktopColour);
        QCOMPARE(std::make_tuple(v.autoload, v.onTop, v.oneWindow, v.screenSave, v.checkAtStart),
                 std::make_tuple(0, 0, 1, 1, 1));
        QCOMPARE(std::make_tuple(v.setLines, v.setPlus, v.setOneClick, v.setHotTrack),
                 std::make_tuple(1, 1, 0, 1));
        QCOMPARE(v.soundModes, (std::array<int, 3>{0, 0, 0}));
        QVERIFY(!v.validate());
    }

    // What OK writes is what the next opening shows, for every value of every page.
    void applyThenLoadRoundTrip()
    {
        TestHome home;
        CAppCore& core = home.start();
        const PreferencesValues loaded = PreferencesValues::load(core);
        PreferencesValues edited = loaded;
        editEverything(edited);
        RecordingTarget target;
        PreferencesApply::Apply(core, loaded, edited, target);
        QCOMPARE(PreferencesValues::load(core), edited);
        QCOMPARE(core.GetNickname(), QStringLiteral("Walrus"));
        // Colours go out as stored: the tree's pair first.
        QCOMPARE(core.settings().number(SettingKey::ChatBCform), int(0x010203u * 18));
    }

    void applySteps_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QStringList>("expected");
        // Nothing stored: the desktop's colours and font.
        const QStringList always = {QStringLiteral("colours ff000000 ff000000"), QStringLiteral("font  0")};
        const QString renew = QStringLiteral("renewReceived");

        QTest::newRow("nothing changed") << Edit([](PreferencesValues&) {}) << always + QStringList{renew};
        QTest::newRow("several windows") << Edit([](PreferencesValues& v) { v.oneWindow = 0; }) << always;
        QTest::newRow("nickname") << Edit([](PreferencesValues& v) { v.nickname = QStringLiteral("Otter"); })
                                  << always + QStringList{QStringLiteral("title Otter"), QStringLiteral("announce"), renew};
        QTest::newRow("empty nickname") << Edit([](PreferencesValues& v) { v.nickname.clear(); })
                                        << always + QStringList{renew};
        QTest::newRow("autoload on") << Edit([](PreferencesValues& v) { v.autoload = 1; })
                                     << always + QStringList{QStringLiteral("autorun 1"), renew};
        QTest::newRow("on top on") << Edit([](PreferencesValues& v) { v.onTop = 1; })
                                   << always + QStringList{QStringLiteral("onTop 1"), renew};
        QTest::newRow("show me on") << Edit([](PreferencesValues& v) { v.showMe = 1; })
                                    << always + QStringList{QStringLiteral("hello"), renew};
        QTest::newRow("tree options") << Edit([](PreferencesValues& v) {
            v.setLines = 0;
            v.setHotTrack = 0;
            v.setOneClick = 1;
        }) << always + QStringList{QStringLiteral("option linesAtRoot 0"), QStringLiteral("option singleExpand 1"),
                                   QStringLiteral("option hotTracking 0"), renew};
        QTest::newRow("tree colours and font") << Edit([](PreferencesValues& v) {
            v.setColour(SettingKey::MainBC, 0x123456);
            v.setColour(SettingKey::MainBCtxt, 0xABCDEF);
            v.setColour(SettingKey::ArcBC, 0x111111);
            v.fontName = QStringLiteral("Serif");
            v.fontSize = 12;
        }) << QStringList{QStringLiteral("colours 123456 abcdef"), QStringLiteral("font Serif 12"), renew};
        QTest::newRow("language, single window") << Edit([](PreferencesValues& v) { v.language = QStringLiteral("LangPRF.qm"); })
            << always + QStringList{QStringLiteral("menus"), QStringLiteral("roots"), renew, QStringLiteral("status")};
        QTest::newRow("language, several windows") << Edit([](PreferencesValues& v) {
            v.language = QStringLiteral("LangPRF.qm");
            v.oneWindow = 0;
        }) << always + QStringList{QStringLiteral("menus"), QStringLiteral("roots"), QStringLiteral("status")};
        QTest::newRow("everything") << Edit(editEverything)
            << QStringList{QStringLiteral("colours 10203 20406"), QStringLiteral("font DejaVu Sans 14"),
                           QStringLiteral("option linesAtRoot 0"), QStringLiteral("option lines 0"),
                           QStringLiteral("option singleExpand 1"), QStringLiteral("option hotTracking 0"),
                           QStringLiteral("title Walrus"), QStringLiteral("announce"), QStringLiteral("autorun 1"),
                           QStringLiteral("onTop 1"), QStringLiteral("hello"), QStringLiteral("menus"),
                           QStringLiteral("roots"), QStringLiteral("status")};
    }

    void applySteps()
    {
        QFETCH(Edit, edit);
        QFETCH(QStringList, expected);
        TestHome home;
        CAppCore& core = home.start();
        const PreferencesValues loaded = PreferencesValues::load(core);
        PreferencesValues edited = loaded;
        edit(edited);
        RecordingTarget target;
        PreferencesApply::Apply(core, loaded, edited, target);
        QCOMPARE(target.calls, expected);
    }

    // OK on looks the user never chose stores none of them: they keep following the desktop.
    // A stored choice is written back as it was.
    void untouchedLooksStayUnstored()
    {
        TestHome home;
        CAppCore& core = home.start();
        Settings& s = core.settings();
        s.setNumber(SettingKey::ResBC, 0xC0C0C0);
        const PreferencesValues loaded = PreferencesValues::load(core);
        RecordingTarget target;
        PreferencesApply::Apply(core, loaded, loaded, target);
        for (SettingKey key : PreferencesValues::colourKeys())
            QCOMPARE(s.contains(key), key == SettingKey::ResBC);
        QCOMPARE(s.number(SettingKey::ResBC), 0xC0C0C0);
        QVERIFY(!s.contains(SettingKey::FontName));
        QVERIFY(!s.contains(SettingKey::FontSize));
        QVERIFY(!s.contains(SettingKey::Autoload));
    }

    // Emptied fields keep what was stored: the nickname, and each line of the personal info.
    void emptiedTextsKeepStoredValues()
    {
        TestHome home;
        CAppCore& core = home.start();
        core.settings().setText(SettingKey::Nick, QStringLiteral("Seal"));
        core.settings().setText(SettingKey::Phone, QStringLiteral("555-0199"));
        core.settings().setText(SettingKey::Room, QStringLiteral("A1"));
        const PreferencesValues loaded = PreferencesValues::load(core);
        PreferencesValues edited = loaded;
        edited.nickname.clear();
        edited.phone.clear();
        edited.room = QStringLiteral("A2");
        RecordingTarget target;
        PreferencesApply::Apply(core, loaded, edited, target);
        QCOMPARE(core.settings().text(SettingKey::Nick), QStringLiteral("Seal"));
        QCOMPARE(core.settings().text(SettingKey::Phone), QStringLiteral("555-0199"));
        QCOMPARE(core.settings().text(SettingKey::Room), QStringLiteral("A2"));
        QVERIFY(!target.calls.contains(QStringLiteral("announce")));
    }

    // Switching the archive off is itself archived, while keeping is still on; switching it
    // back on is recorded too; OK without a change records nothing.
    void archiveSwitchLeavesANote()
    {
        TestHome home;
        CAppCore& core = home.start();
        QVERIFY(core.IsDatabaseOpen());
        RecordingTarget target;
        const QDateTime now(QDate(2024, 5, 6), QTime(7, 8, 9));

        PreferencesValues loaded = PreferencesValues::load(core);
        PreferencesApply::Apply(core, loaded, loaded, target, now);
        QCOMPARE(noteTexts(home), QStringList());

        PreferencesValues edited = loaded;
        edited.noSave = 1;
        PreferencesApply::Apply(core, loaded, edited, target, now);
        QCOMPARE(core.settings().number(SettingKey::NoSave), 1);
        QCOMPARE(noteTexts(home), QStringList{QStringLiteral("Keeping messages in archive disabled by user.")});
        const QList<ArchivedMessage> day = ArchiveStore::messagesOfDay(*core.database(), now.date());
        QCOMPARE(day.size(), 1);
        QCOMPARE(day.front().senderMachine, QStringLiteral("HOSTA"));
        QCOMPARE(day.front().id, QStringLiteral("20240506070809HOSTA"));
        QCOMPARE(day.front().replyTo, QStringLiteral("0"));

        loaded = PreferencesValues::load(core);
        edited = loaded;
        edited.noSave = 0;
        PreferencesApply::Apply(core, loaded, edited, target, now.addSecs(1));
        QCOMPARE(core.settings().number(SettingKey::NoSave), 0);
        QCOMPARE(noteTexts(home).value(1), QStringLiteral("Now keeping messages in archive is ON."));
    }

    void showMeOffRemovesOwnEntry()
    {
        TestHome home;
        CAppCore& core = home.start();
        core.settings().setNumber(SettingKey::ShowMe, 1);
        const PreferencesValues loaded = PreferencesValues::load(core);
        PreferencesValues edited = loaded;
        edited.showMe = 0;
        RecordingTarget target;
        PreferencesApply::Apply(core, loaded, edited, target);
        QVERIFY(target.calls.contains(QStringLiteral("removeOwn")));
        QVERIFY(!target.calls.contains(QStringLiteral("hello")));
        QCOMPARE(core.settings().number(SettingKey::ShowMe), 0);
    }

    void adminLocks_data()
    {
        QTest::addColumn<QByteArray>("cfg");
        QTest::addColumn<bool>("nickLocked");
        QTest::addColumn<int>("hideComputer"); // -1: not locked
        QTest::addColumn<int>("autoload");
        QTest::addColumn<bool>("pathLocked");
        QTest::addColumn<int>("checkAtStart");

        QTest::newRow("no file") << QByteArray() << false << -1 << -1 << false << -1;
        QTest::newRow("nickname") << QByteArray("NoNick=TRUE\n") << true << -1 << -1 << false << -1;
        QTest::newRow("nickname other value") << QByteArray("NoNick = yes\n") << false << -1 << -1 << false << -1;
        QTest::newRow("computer name hidden") << QByteArray("Show_ComputerName = false\n") << false << 1 << -1 << false << -1;
        QTest::newRow("computer name shown") << QByteArray("Show_ComputerName=TRUE\n") << false << 0 << -1 << false << -1;
        QTest::newRow("autoload off") << QByteArray("AutoLoad=FALSE\n") << false << -1 << 0 << false << -1;
        QTest::newRow("autoload on") << QByteArray("autoload=true\n") << false << -1 << 1 << false << -1;
        QTest::newRow("path fixed") << QByteArray("change_path=FALSE\n") << false << -1 << -1 << true << -1;
        QTest::newRow("path free") << QByteArray("change_path=TRUE\n") << false << -1 << -1 << false << -1;
        QTest::newRow("start-up check off") << QByteArray("check_startup=FALSE\n") << false << -1 << -1 << false << 0;
        QTest::newRow("start-up check on") << QByteArray("Check_Startup=TRUE\n") << false << -1 << -1 << false << 1;
        QTest::newRow("commented out") << QByteArray("; NoNick=TRUE\n/change_path=FALSE\n")
                                       << false << -1 << -1 << false << -1;
        QTest::newRow("all at once")
            << QByteArray("NoNick=TRUE\nShow_ComputerName=FALSE\nAutoLoad=FALSE\nchange_path=FALSE\ncheck_startup=FALSE\n")
            << true << 1 << 0 << true << 0;
    }

    void adminLocks()
    {
        QFETCH(QByteArray, cfg);
        QFETCH(bool, nickLocked);
        QFETCH(int, hideComputer);
        QFETCH(int, autoload);
        QFETCH(bool, pathLocked);
        QFETCH(int, checkAtStart);
        TestHome home;
        CAppCore& core = home.make();
        if (!cfg.isEmpty())
            home.writeFile(QStringLiteral("QMMain.cfg"), cfg);
        const AdminLocks locks = AdminLocks::read(core);
        QCOMPARE(locks.nicknameLocked, nickLocked);
        QCOMPARE(locks.hideComputerName.value_or(-1), hideComputer);
        QCOMPARE(locks.autoload.value_or(-1), autoload);
        QCOMPARE(locks.updatePathLocked, pathLocked);
        QCOMPARE(locks.checkAtStart.value_or(-1), checkAtStart);

        // The forced values replace what the settings say; the rest is left alone.
        PreferencesValues v;
        v.noShowC = 7;
        v.autoload = 7;
        v.checkAtStart = 7;
        locks.applyTo(v);
        QCOMPARE(v.noShowC, hideComputer < 0 ? 7 : hideComputer);
        QCOMPARE(v.autoload, autoload < 0 ? 7 : autoload);
        QCOMPARE(v.checkAtStart, checkAtStart < 0 ? 7 : checkAtStart);
    }

    void validation_data()
    {
        QTest::addColumn<QString>("nickname");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("message"); // empty: accepted

        const QString tooLong = QStringLiteral("Please enter no more than 30 characters.");
        const QString outOfRange = QStringLiteral("Please enter an integer between 0 and 3600.");
        QTest::newRow("plain") << QStringLiteral("Seal") << 0 << QString();
        QTest::newRow("30 characters") << QString(30, QLatin1Char('n')) << 3600 << QString();
        QTest::newRow("31 characters") << QString(31, QLatin1Char('n')) << 0 << tooLong;
        QTest::newRow("3601 seconds") << QStringLiteral("Seal") << 3601 << outOfRange;
        QTest::newRow("negative seconds") << QStringLiteral("Seal") << -1 << outOfRange;
        QTest::newRow("empty nickname") << QString() << 10 << QString();
    }

    void validation()
    {
        QFETCH(QString, nickname);
        QFETCH(int, seconds);
        QFETCH(QString, message);
        PreferencesValues v;
        v.nickname = nickname;
        v.idleSeconds = seconds;
        const auto problem = v.validate();
        QCOMPARE(problem ? problem->message : QString(), message);
    }

    // A language chosen at run time: strings come from the module at once and the tree's
    // root texts follow; "Default" is renamed only where it is the administrator's item.
    void languageSwitch_data()
    {
        QTest::addColumn<bool>("withDefault");
        QTest::newRow("administrator groups") << true;
        QTest::newRow("own groups only") << false;
    }

    void languageSwitch()
    {
        QFETCH(bool, withDefault);
        TestHome home;
        CAppCore& core = home.start();
        QVERIFY(QFile::copy(QStringLiteral(QM_TEST_LANG_DIR "/LangPRF.qm"), home.path(QStringLiteral("LangPRF.qm"))));
        UserTreeModel tree;
        if (withDefault)
            tree.appendItem(QModelIndex(), tree.defaultText(), false);
        tree.appendItem(QModelIndex(), QStringLiteral("Team"), false);

        class TreeTarget : public RecordingTarget
        {
        public:
            TreeTarget(CAppCore& core, UserTreeModel& tree) : m_core(core), m_tree(tree) {}
            void retranslateTreeRoots() override
            {
                m_tree.RetranslateRoots(m_core.LoadLangString(57347), m_core.LoadLangString(61217));
            }
            CAppCore& m_core;
            UserTreeModel& m_tree;
        } target(core, tree);

        const PreferencesValues loaded = PreferencesValues::load(core);
        PreferencesValues edited = loaded;
        edited.language = QStringLiteral("LangPRF.qm");
        PreferencesApply::Apply(core, loaded, edited, target);

        QCOMPARE(core.settings().text(SettingKey::LangS), QStringLiteral("LangPRF.qm"));
        QCOMPARE(core.LoadLangString(57348), QStringLiteral(" Statut : en ligne"));
        QCOMPARE(tree.index(0, 0).data().toString(), QStringLiteral("Tous"));
        QCOMPARE(tree.index(1, 0).data().toString(), withDefault ? QStringLiteral("Commun") : QStringLiteral("Team"));
        QCOMPARE(tree.index(tree.rowCount() - 1, 0).data().toString(), QStringLiteral("Team"));
        QVERIFY(tree.isReservedName(QStringLiteral("Tous")));

        // And back to English: the same items, the built-in texts.
        const PreferencesValues french = PreferencesValues::load(core);
        PreferencesValues english = french;
        english.language.clear();
        PreferencesApply::Apply(core, french, english, target);
        QCOMPARE(tree.index(0, 0).data().toString(), QStringLiteral("All"));
        QCOMPARE(tree.index(1, 0).data().toString(), withDefault ? QStringLiteral("Default") : QStringLiteral("Team"));
        QCOMPARE(core.LoadLangString(57348), QStringLiteral(" Status: Online"));
    }
};

QTEST_GUILESS_MAIN(TestPreferences)
#include "tst_preferences.moc"
