// The settings file: key table, sections as written, 32-bit numbers, texts and run-time defaults.
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "core/app/settings.h"

class TestSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void defaults_data();
    void defaults();
    void sectionsAsWritten();
    void sectionsAsReadByHand_data();
    void sectionsAsReadByHand();
    void runtimeDefaults();
    void numbers_data();
    void numbers();
    void dwordRoundTrip();
    void texts_data();
    void texts();
    void seenByTheNextReader();

private:
    QString path() const { return m_dir->filePath(QStringLiteral("Quillmere.conf")); }
    void writeFile(const QByteArray& content);
    QByteArray readFile() const;

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestSettings::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestSettings::writeFile(const QByteArray& content)
{
    QFile f(path());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

QByteArray TestSettings::readFile() const
{
    QFile f(path());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void TestSettings::defaults_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");

    const auto num = [](const char* sec, const char* key, int v) {
        QTest::newRow(key) << QString::fromLatin1(sec) << QString::fromLatin1(key) << QVariant(v);
    };
    const auto txt = [](const char* sec, const char* key, const char* v) {
        QTest::newRow(key) << QString::fromLatin1(sec) << QString::fromLatin1(key) << QVariant(QString::fromLatin1(v));
    };
    const char* g = "General setting";
    txt(g, "LangS", "");
    for (const char* k : {"Autoload", "OnTop", "NoSave", "Fx", "Fy", "Fxb", "Fyb", "TrayOnly", "OnIdle", "OnIdleTime", "NoShowNew",
                          "NoShowisleave", "NoShowisbusy", "ShowMe", "AddOld", "NotifyRv", "NotifyRd"})
        num(g, k, 0);
    for (const char* k : {"OnScreen", "ScreenSave", "OneWndR", "DeskNotify"})
        num(g, k, 1);
    for (const char* k : {"Name", "Depatment", "Job", "Room", "Phone"})
        txt("Info", k, "");
    num("Info", "NoShowC", 0);
    for (const char* k : {"NewMsg", "NewUser", "DelUser"})
        num("Sound", k, 0);
    for (const char* k : {"NewMsgPath", "NewUserPath", "DelUserPath"})
        txt("Sound", k, "");
    num("Logs", "MailLog", 0);
    num("Logs", "ChatLog", 0);
    txt("Logs", "MailPath", "");
    txt("Logs", "ChatPath", "");
    // The desktop's font and palette until the user chooses.
    txt("Appear", "FontName", "");
    num("Appear", "FontSize", 0);
    num("Appear", "SetLines", 1);
    num("Appear", "SetPlus", 1);
    num("Appear", "SetOneClick", 0);
    num("Appear", "SetHotTrack", 1);
    for (const char* k : {"MainBC", "MainBCtxt", "MainBCform", "NewBC", "NewBCtxt", "NewBCform", "ResBC",
                          "ResBCtxt", "ResBCform", "ArcBC", "ArcBCtxt", "ArcBCform", "SusBC", "SusBCtxt",
                          "SusBCform", "ChatBC", "ChatBCtxt", "ChatBCform"})
        num("Appear", k, int(Settings::DesktopColour));
    num("Update", "UpOnStart", 1);
    num("Update", "hWnd", 0);
}

void TestSettings::defaults()
{
    QFETCH(QString, section);
    QFETCH(QString, name);
    QFETCH(QVariant, value);

    const std::optional<SettingKey> key = Settings::find(section, name);
    QVERIFY(key);
    // Registry names are case-insensitive; so is the lookup.
    QCOMPARE(Settings::find(section.toUpper(), name.toLower()), key);
    Settings s(path());
    QVERIFY(!s.contains(*key));
    QCOMPARE(Settings::info(*key).isText, value.typeId() == QMetaType::QString);
    if (value.typeId() == QMetaType::QString)
        QCOMPARE(s.text(*key), value.toString());
    else
        QCOMPARE(s.number(*key), value.toInt());
}

void TestSettings::sectionsAsWritten()
{
    {
        Settings s(path());
        s.setText(SettingKey::LangS, QStringLiteral("LangDEU.qm"));
        s.setNumber(SettingKey::OnTop, 0);
        s.setText(SettingKey::Nick, QStringLiteral("Ann"));
    }
    const QByteArray file = readFile();
    // "General" alone is the INI section Qt keeps for keys without a group; ours is another one.
    QVERIFY2(file.contains("[General%20setting]\n"), file.constData());
    QVERIFY2(!file.contains("[General]"), file.constData());
    const qsizetype section = file.indexOf("[General%20setting]");
    const qsizetype info = file.indexOf("[Info]");
    const qsizetype lang = file.indexOf("LangS=LangDEU.qm");
    QVERIFY(lang > section && (info < section || lang < info));
    QVERIFY(file.indexOf("Nick=Ann") > info);

    Settings again(path());
    QCOMPARE(again.text(SettingKey::LangS), QStringLiteral("LangDEU.qm"));
    QCOMPARE(again.number(SettingKey::OnTop), 0);
    QCOMPARE(again.text(SettingKey::Nick), QStringLiteral("Ann"));
}

void TestSettings::sectionsAsReadByHand_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("lang");

    QTest::newRow("escaped section") << QByteArray("[General%20setting]\nLangS=A.qm\n") << "A.qm";
    QTest::newRow("section with a space") << QByteArray("[General setting]\nLangS=B.qm\n") << "B.qm";
    QTest::newRow("Qt's own General is not ours") << QByteArray("[General]\nLangS=C.qm\n") << "";
    QTest::newRow("key outside any section") << QByteArray("LangS=D.qm\n") << "";
}

void TestSettings::sectionsAsReadByHand()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, lang);
    writeFile(file);
    Settings s(path());
    QCOMPARE(s.text(SettingKey::LangS), lang);
}

void TestSettings::runtimeDefaults()
{
    Settings s(path());
    s.setRuntimeDefaults(QStringLiteral("ann"), QStringLiteral("/opt/quillmere/"), 0x00010002u, 0xFFFF0003u);
    QCOMPARE(s.text(SettingKey::Nick), QStringLiteral("ann"));
    QCOMPARE(s.text(SettingKey::Path), QStringLiteral("/opt/quillmere/"));
    QCOMPARE(s.dword(SettingKey::VerH), 0x00010002u);
    QCOMPARE(s.dword(SettingKey::VerL), 0xFFFF0003u);
    // Stored values win, an empty one included.
    s.setText(SettingKey::Nick, QString());
    s.setText(SettingKey::Path, QStringLiteral("/srv/upd/"));
    s.setDword(SettingKey::VerH, 7);
    QCOMPARE(s.text(SettingKey::Nick), QString());
    QCOMPARE(s.text(SettingKey::Path), QStringLiteral("/srv/upd/"));
    QCOMPARE(s.dword(SettingKey::VerH), 7u);
    QCOMPARE(s.dword(SettingKey::VerL), 0xFFFF0003u);
}

void TestSettings::numbers_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("number");
    QTest::addColumn<quint32>("dword");

    // ScreenSave's default is 1: a value that cannot be read gives it.
    QTest::newRow("plain") << QByteArray("0") << 0 << 0u;
    QTest::newRow("negative coordinate") << QByteArray("-8") << -8 << 0xFFFFFFF8u;
    QTest::newRow("above INT_MAX") << QByteArray("4294967288") << -8 << 0xFFFFFFF8u;
    QTest::newRow("largest word") << QByteArray("4294967295") << -1 << 0xFFFFFFFFu;
    QTest::newRow("too large") << QByteArray("4294967296") << 1 << 1u;
    QTest::newRow("too small") << QByteArray("-2147483649") << 1 << 1u;
    QTest::newRow("not a number") << QByteArray("yes") << 1 << 1u;
    QTest::newRow("empty") << QByteArray("") << 1 << 1u;
    QTest::newRow("blanks around") << QByteArray(" 12 ") << 12 << 12u;
}

void TestSettings::numbers()
{
    QFETCH(QByteArray, stored);
    QFETCH(int, number);
    QFETCH(quint32, dword);
    writeFile("[General%20setting]\nScreenSave=" + stored + "\n");
    Settings s(path());
    QCOMPARE(s.number(SettingKey::ScreenSave), number);
    QCOMPARE(s.dword(SettingKey::ScreenSave), dword);
}

void TestSettings::dwordRoundTrip()
{
    {
        Settings s(path());
        s.setDword(SettingKey::VerH, 0x80000001u);
        s.setNumber(SettingKey::Fx, -1200);
    }
    QVERIFY(readFile().contains("VerH=2147483649"));
    Settings s(path());
    QCOMPARE(s.dword(SettingKey::VerH), 0x80000001u);
    QCOMPARE(s.number(SettingKey::Fx), -1200);
}

void TestSettings::texts_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("comma") << "Smith, John";
    QTest::newRow("looks like a Qt variant") << "@Variant(x)";
    QTest::newRow("UNC path") << "\\\\server\\share\\quillmere\\";
    QTest::newRow("INI syntax") << "a=b;c#d [e]";
    QTest::newRow("blanks kept") << "  padded  ";
    QTest::newRow("line break") << "one\ntwo";
    QTest::newRow("quotes") << "say \"hi\"";
    QTest::newRow("non-ASCII") << QStringLiteral("Grüße, Łódź, 東京");
}

void TestSettings::texts()
{
    QFETCH(QString, text);
    {
        Settings s(path());
        s.setText(SettingKey::Name, text);
    }
    Settings s(path());
    QCOMPARE(s.text(SettingKey::Name), text);
}

void TestSettings::seenByTheNextReader()
{
    // No cache in front of the file: what one part of the program writes, the next read sees.
    Settings writer(path());
    Settings reader(path());
    QCOMPARE(reader.number(SettingKey::NoSave), 0);
    writer.setNumber(SettingKey::NoSave, 1);
    QCOMPARE(reader.number(SettingKey::NoSave), 1);
    writer.remove(SettingKey::NoSave);
    QVERIFY(!reader.contains(SettingKey::NoSave));
    // A hand-edited text with an unquoted comma is read as the one text it is.
    writeFile("[Info]\nName=Smith, John\n");
    Settings hand(path());
    QCOMPARE(hand.text(SettingKey::Name), QStringLiteral("Smith, John"));
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
