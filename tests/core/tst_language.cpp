// Language modules: strings and menus from a real compiled module, fallbacks to English, and
// the names the language page lists.
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include "core/app/appcore.h"
#include "core/app/languagemodule.h"
#include "core/app/stringtable.h"

class TestLanguage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void loadLangString_data();
    void loadLangString();
    void setLanguageReplacesTheModule();
    void getLanguageName_data();
    void getLanguageName();
    void loadLangMenu();
    void shippedModules_data();
    void shippedModules();
    void searchPath_data();
    void searchPath();
    void installedLayout_data();
    void installedLayout();
    void damagedModules_data();
    void damagedModules();

private:
    std::unique_ptr<CAppCore> makeCore();

    QTemporaryDir m_home;
};

void TestLanguage::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_home.isValid());
    for (const char* name : {"LangTST.qm", "LangNON.qm"}) {
        const QString from = QStringLiteral(QM_TEST_LANG_DIR "/") + QLatin1String(name);
        QVERIFY2(QFile::copy(from, m_home.filePath(QLatin1String(name))), qPrintable(from));
    }
    // A module under a shorter name, which a name search would take for a missing "Lang_x.qm".
    QVERIFY(QFile::copy(m_home.filePath(QStringLiteral("LangTST.qm")), m_home.filePath(QStringLiteral("Lang.qm"))));
    QFile bad(m_home.filePath(QStringLiteral("LangBAD.qm")));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    static const char garbage[] = "MZ this is no language module\0\1\2\3";
    bad.write(garbage, sizeof garbage);
}

std::unique_ptr<CAppCore> TestLanguage::makeCore()
{
    CAppCore::Options options;
    options.home = m_home.path();
    options.computerName = QStringLiteral("PC1");
    options.userName = QStringLiteral("tester");
    return std::make_unique<CAppCore>(options);
}

void TestLanguage::loadLangString_data()
{
    QTest::addColumn<QString>("module");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("text");

    QTest::newRow("built-in English") << "" << true << 57347 << "All";
    QTest::newRow("translated") << "LangTST.qm" << true << 57347 << "Alle";
    QTest::newRow("absent from module") << "LangTST.qm" << true << 57348 << " Status: Online";
    QTest::newRow("empty translation") << "LangTST.qm" << true << 57353 << "New group";
    // "Common chat" is a window title and a menu item, translated differently.
    QTest::newRow("string beside a menu item") << "LangTST.qm" << true << 32794 << "Gemeinsamer Chat";
    QTest::newRow("missing module") << "LangXYZ.qm" << false << 57347 << "All";
    QTest::newRow("broken module") << "LangBAD.qm" << false << 57347 << "All";
    QTest::newRow("no shorter name tried") << "Lang_x.qm" << false << 57347 << "All";
    QTest::newRow("unknown id") << "LangTST.qm" << true << 12345 << "";
}

void TestLanguage::loadLangString()
{
    QFETCH(QString, module);
    QFETCH(bool, loaded);
    QFETCH(int, id);
    QFETCH(QString, text);

    auto core = makeCore();
    QSignalSpy changed(core.get(), &CAppCore::languageChanged);
    QCOMPARE(core->SetLanguage(module), loaded);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(core->LoadLangString(id), text);
}

void TestLanguage::setLanguageReplacesTheModule()
{
    auto core = makeCore();
    QVERIFY(core->SetLanguage(QStringLiteral("LangTST.qm")));
    QCOMPARE(core->LoadLangString(57347), QStringLiteral("Alle"));
    QVERIFY(core->SetLanguage(QStringLiteral("LangNON.qm")));
    QCOMPARE(core->LoadLangString(57347), QStringLiteral("Tous"));
    // A failed load does not keep the previous module.
    QVERIFY(!core->SetLanguage(QStringLiteral("LangXYZ.qm")));
    QCOMPARE(core->LoadLangString(57347), QStringLiteral("All"));
    QVERIFY(core->SetLanguage(QStringLiteral("LangTST.qm")));
    QVERIFY(core->SetLanguage(QString()));
    QCOMPARE(core->LoadLangString(57347), QStringLiteral("All"));
}

void TestLanguage::getLanguageName_data()
{
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("name");

    QTest::newRow("empty file name") << "" << "";
    QTest::newRow("named module") << "LangTST.qm" << "Testisch";
    QTest::newRow("module without its name") << "LangNON.qm" << "???";
    QTest::newRow("missing module") << "LangXYZ.qm" << "error";
    QTest::newRow("broken module") << "LangBAD.qm" << "error";
    QTest::newRow("no shorter name tried") << "Lang_x.qm" << "error";
}

void TestLanguage::getLanguageName()
{
    QFETCH(QString, module);
    QFETCH(QString, name);

    auto core = makeCore();
    QVERIFY(core->SetLanguage(QStringLiteral("LangNON.qm")));
    QCOMPARE(core->GetLanguageName(module, 32867), name);
    // Looking at a module does not change the language in use.
    QCOMPARE(core->LoadLangString(57347), QStringLiteral("Tous"));
}

void TestLanguage::loadLangMenu()
{
    auto core = makeCore();
    const QList<MenuTable::Popup> english = core->LoadLangMenu(MenuTable::kMainMenus);
    QCOMPARE(english.size(), 5);
    QVERIFY(core->LoadLangMenu(999).isEmpty());

    QVERIFY(core->SetLanguage(QStringLiteral("LangTST.qm")));
    const QList<MenuTable::Popup> translated = core->LoadLangMenu(MenuTable::kMainMenus);
    QCOMPARE(translated.size(), english.size());
    for (qsizetype p = 0; p < english.size(); ++p) {
        QCOMPARE(translated[p].items.size(), english[p].items.size());
        for (qsizetype i = 0; i < english[p].items.size(); ++i) {
            const MenuTable::Item& en = english[p].items[i];
            const MenuTable::Item& tr = translated[p].items[i];
            QCOMPARE(tr.commandId, en.commandId);
            QCOMPARE(tr.shortcut, en.shortcut);
            QString expected = en.text;
            if (en.commandId == 57665)
                expected = QStringLiteral("Beenden");
            if (en.commandId == 33011)
                expected = QStringLiteral("Chat öffnen");
            // 32789 is "Delete group" in the group pop-ups and only the user pop-up's text is
            // translated in this module.
            if (en.text == QLatin1String("Delete user from group"))
                expected = QStringLiteral("Benutzer aus der Gruppe entfernen");
            QCOMPARE(tr.text, expected);
        }
    }
    QCOMPARE(translated[0].items.last().text, QStringLiteral("Beenden"));
}

void TestLanguage::shippedModules_data()
{
    QTest::addColumn<QString>("module");
    const QStringList sources = QDir(QStringLiteral(QM_SOURCE_DIR "/translations"))
                                    .entryList({QStringLiteral("Lang???.ts")}, QDir::Files);
    if (sources.isEmpty())
        QSKIP("No language module is shipped.");
    for (const QString& ts : sources) {
        const QString qm = QFileInfo(ts).completeBaseName() + QStringLiteral(".qm");
        QTest::newRow(qPrintable(qm)) << qm;
    }
}

// A translation keeps what the program builds around a text: the %s slots, in number, and the
// blanks and line breaks at either end (texts are joined to names and dates, or stacked).
void TestLanguage::shippedModules()
{
    QFETCH(QString, module);
    QVERIFY(QFile::copy(QStringLiteral(QM_TEST_LANG_DIR "/") + module, m_home.filePath(module)));
    const auto removeCopy = qScopeGuard([&] { QFile::remove(m_home.filePath(module)); });
    auto core = makeCore();
    const QString name = core->GetLanguageName(module, 32867);
    QVERIFY2(name != QLatin1String("error") && name != QLatin1String("???") && name != QLatin1String("English"),
             qPrintable(name));
    QVERIFY(core->SetLanguage(module));

    const auto edges = [](const QString& s) {
        qsizetype b = 0, e = s.size();
        while (b < e && s.at(b).isSpace())
            ++b;
        while (e > b && s.at(e - 1).isSpace())
            --e;
        return std::pair(s.left(b), s.mid(e));
    };
    for (int id : StringTable::ids()) {
        const QString english = StringTable::english(id);
        const QString translated = core->LoadLangString(id);
        QVERIFY2(translated.count(QLatin1String("%s")) == english.count(QLatin1String("%s")), qPrintable(translated));
        QVERIFY2(translated.count(QLatin1Char('%')) == english.count(QLatin1Char('%')), qPrintable(translated));
        QVERIFY2(edges(translated) == edges(english), qPrintable(QString::number(id) + QLatin1Char(' ') + translated));
    }
    for (const MenuTable::Popup& popup : core->LoadLangMenu(MenuTable::kMainMenus))
        for (const MenuTable::Item& item : popup.items)
            QVERIFY(item.isSeparator() || !item.text.trimmed().isEmpty());

    // A shipped module is complete: every string and every menu item has its own translation
    // (a text the module lacks would silently stay English). New texts need one in each module.
    const auto shipped = LanguageModule::load(m_home.filePath(module));
    QVERIFY(shipped);
    QStringList missing;
    for (int id : StringTable::ids())
        if (shipped->string(id).isEmpty())
            missing << QString::number(id);
    for (const MenuTable::Popup& popup : MenuTable::english(MenuTable::kMainMenus))
        for (const MenuTable::Item& item : popup.items)
            if (!item.isSeparator() && shipped->menuText(item.commandId, item.source).isEmpty())
                missing << QStringLiteral("menu %1 (%2)").arg(item.commandId).arg(item.text);
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("untranslated: ") + missing.join(QStringLiteral(", "))));
}

void TestLanguage::searchPath_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QStringList>("dirs");

    QTest::newRow("installed") << "/usr/bin" << "/usr/bin/"
                               << QStringList{"/usr/bin/", "/usr/share/quillmere/translations/"};
    QTest::newRow("installed with a home")
        << "/home/u/qm/" << "/opt/qm/bin"
        << QStringList{"/home/u/qm/", "/opt/qm/bin/", "/opt/qm/share/quillmere/translations/"};
    QTest::newRow("dotted paths cleaned") << "/opt/qm/bin/../bin" << "/opt/qm/bin"
                                          << QStringList{"/opt/qm/bin/", "/opt/qm/share/quillmere/translations/"};
}

void TestLanguage::searchPath()
{
    QFETCH(QString, program);
    QFETCH(QString, executable);
    QFETCH(QStringList, dirs);
    QCOMPARE(CAppCore::LanguageSearchPath(program, executable), dirs);
}

void TestLanguage::installedLayout_data()
{
    QTest::addColumn<QString>("homeModule");   // module put into the home ("" none)
    QTest::addColumn<QString>("binModule");    // beside the executable
    QTest::addColumn<QString>("shareModule");  // in <prefix>/share/quillmere/translations
    QTest::addColumn<bool>("withHome");
    QTest::addColumn<QString>("name");         // what LangTST.qm turns out to be called

    // LangTST names itself "Testisch", LangNON has no name: which file was read shows.
    QTest::newRow("share only") << "" << "" << "LangTST.qm" << false << "Testisch";
    QTest::newRow("share only, with a home") << "" << "" << "LangTST.qm" << true << "Testisch";
    QTest::newRow("beside the program first") << "" << "LangNON.qm" << "LangTST.qm" << false << "???";
    QTest::newRow("home first") << "LangNON.qm" << "LangTST.qm" << "LangTST.qm" << true << "???";
    QTest::newRow("nowhere") << "" << "" << "" << true << "error";
}

// An installed program keeps its modules under <prefix>/share; a portable folder or a home keeps
// them beside the program, and those win. Every source module is copied under the one name
// LangTST.qm, so the name read tells which directory answered.
void TestLanguage::installedLayout()
{
    QFETCH(QString, homeModule);
    QFETCH(QString, binModule);
    QFETCH(QString, shareModule);
    QFETCH(bool, withHome);
    QFETCH(QString, name);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString bin = root.filePath(QStringLiteral("usr/bin"));
    const QString share = root.filePath(QStringLiteral("usr/share/quillmere/translations"));
    const QString home = root.filePath(QStringLiteral("home"));
    for (const QString& dir : {bin, share, home})
        QVERIFY(QDir().mkpath(dir));
    const auto put = [](const QString& module, const QString& dir) {
        return module.isEmpty()
               || QFile::copy(QStringLiteral(QM_TEST_LANG_DIR "/") + module, dir + QStringLiteral("/LangTST.qm"));
    };
    QVERIFY(put(homeModule, home));
    QVERIFY(put(binModule, bin));
    QVERIFY(put(shareModule, share));

    CAppCore::Options options;
    options.home = withHome ? home : QString();
    options.executableDirectory = bin;
    options.dataDirectory = root.filePath(QStringLiteral("data"));
    options.settingsFile = root.filePath(QStringLiteral("Quillmere.conf"));
    options.computerName = QStringLiteral("PC1");
    CAppCore core(options);
    QCOMPARE(core.GetLanguageName(QStringLiteral("LangTST.qm"), 32867), name);
    QCOMPARE(core.SetLanguage(QStringLiteral("LangTST.qm")), name != QLatin1String("error"));
    QCOMPARE(core.LanguageModules(), name == QLatin1String("error") ? QStringList() : QStringList{"LangTST.qm"});
    if (name == QLatin1String("Testisch"))
        QCOMPARE(core.LoadLangString(57347), QStringLiteral("Alle"));
    // A name with a directory in it is not searched for.
    QCOMPARE(core.GetLanguageName(QStringLiteral("../share/quillmere/translations/LangTST.qm"), 32867),
             QStringLiteral("error"));
}


namespace {

// Where each block of a translation file starts (after its tag and length) and how long it is.
QHash<uchar, QPair<int, int>> blocksOf(const QByteArray& qm)
{
    QHash<uchar, QPair<int, int>> blocks;
    for (int at = 16; at + 5 <= qm.size();) {
        const uchar tag = uchar(qm[at]);
        const int length = int(qFromBigEndian<quint32>(qm.constData() + at + 1));
        blocks.insert(tag, {at + 5, length});
        at += 5 + length;
    }
    return blocks;
}

void put32(QByteArray& qm, int at, quint32 value)
{
    qToBigEndian(value, qm.data() + at);
}

} // namespace

// A damaged module (a copy cut short on the update path, a disk error) is refused as a whole:
// the framework's reader would follow its offsets and lengths out of the file.
void TestLanguage::damagedModules_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("usable");

    QFile f(QStringLiteral(QM_TEST_LANG_DIR "/LangTST.qm"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray good = f.readAll();
    const auto blocks = blocksOf(good);
    const auto [hashes, hashesLength] = blocks.value(0x42);
    const auto [messages, messagesLength] = blocks.value(0x69);
    QVERIFY(hashesLength >= 8 && messagesLength > 0);

    QTest::newRow("whole module") << good << true;
    QTest::newRow("empty file") << QByteArray() << false;
    QTest::newRow("magic number only") << good.left(16) << true;
    QTest::newRow("cut inside the messages") << good.left(messages + messagesLength / 2) << false;
    QTest::newRow("cut inside a block header") << good.left(hashes - 2) << false;
    QByteArray offsetOut = good;
    put32(offsetOut, hashes + 4, quint32(messagesLength + 100));
    QTest::newRow("message offset past the messages") << offsetOut << false;
    QByteArray lengthOut = good;
    // The first field of the first message is a translation or a source text: its length.
    put32(lengthOut, messages + qFromBigEndian<quint32>(good.constData() + hashes + 4) + 1, 0x7ffffff0);
    QTest::newRow("field length past the end") << lengthOut << false;
    QByteArray ragged = good;
    put32(ragged, hashes - 4, quint32(hashesLength - 3));
    QTest::newRow("hash table of a ragged size") << ragged << false;
    QTest::newRow("contexts with an empty table")
        << good + QByteArray::fromHex("2f00000004") + QByteArray::fromHex("00000000") << false;
    QTest::newRow("contexts pointing past their block")
        << good + QByteArray::fromHex("2f00000004") + QByteArray::fromHex("00017fff") << false;
    QTest::newRow("names other files to load") << good + QByteArray::fromHex("9600000006") + QByteArray("x.qm\0\0", 6) << false;
    QByteArray noise = good.left(16);
    for (int i = 0; i < 4096; ++i)
        noise.append(char(i * 7919 % 251));
    QTest::newRow("noise after the magic number") << noise << false;
}

void TestLanguage::damagedModules()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, usable);
    QCOMPARE(LanguageModule::isWellFormed(bytes), usable);
    const auto module = LanguageModule::fromData(bytes);
    QCOMPARE(module != nullptr, usable);
    // And through the file, as the program meets it: English instead, whatever the damage.
    const QString path = m_home.filePath(QStringLiteral("LangDMG.qm"));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
    out.close();
    auto core = makeCore();
    QCOMPARE(core->SetLanguage(QStringLiteral("LangDMG.qm")), usable);
    const QString all = core->LoadLangString(57347);
    QVERIFY(all == QStringLiteral("Alle") || all == QStringLiteral("All"));
    QCOMPARE(core->GetLanguageName(QStringLiteral("LangDMG.qm"), 32867) == QStringLiteral("error"), !usable);
}

QTEST_GUILESS_MAIN(TestLanguage)
#include "tst_language.moc"
