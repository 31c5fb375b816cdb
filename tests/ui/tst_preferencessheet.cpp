// The preferences sheet with its pages, offscreen: what each page shows and gives back, the
// administrator's locks, the checks on OK, Cancel, and the pages' own buttons.
#include <QApplication>
#include <QtTest>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "../core/storetestutil.h"
#include "core/prefs/preferencesapply.h"
#include "core/prefs/preferencestarget.h"
#include "ui/prefs/cmyproperty.h"
#include "ui/prefs/cpage3.h"
#include "ui/prefs/cpage4.h"
#include "ui/prefs/cpage5.h"
#include "ui/prefs/cpage6.h"
#include "ui/widgets/cfontlistcombo.h"
#include "ui/prefs/cpage7.h"
#include "ui/prefs/cproperty1.h"
#include "ui/prefs/cproperty2.h"
#include "ui/prefs/idlesecondsbox.h"
#include "ui/prefs/preferencesservices.h"
#include "ui/prefs/previewtree.h"
#include "ui/widgets/ccolorlabel.h"
#include "ui/widgets/colorref.h"

namespace {

// Answers the dialogs from a script and writes down the rest.
class ScriptedServices : public PreferencesServices
{
public:
    explicit ScriptedServices(CAppCore& core) : m_core(core) {}

    void playNotification(int kind, int mode) override { played << qMakePair(kind, mode); }
    bool hasSoundCard() override { return soundCard; }
    void updateNow() override { pathAtUpdate << m_core.settings().text(SettingKey::Path); }
    QString chooseOpenFile(QWidget*, const QString&, const QString& initial, const QString&) override
    {
        openInitial << initial;
        return openAnswer;
    }
    QString chooseSaveFile(QWidget*, const QString&, const QString& initial, const QString&, const QString&) override
    {
        saveInitial << initial;
        return saveAnswer;
    }
    std::optional<QColor> chooseColor(QWidget*, const QColor&) override { return colourAnswer; }

    bool soundCard = true;
    QString openAnswer;
    QString saveAnswer;
    std::optional<QColor> colourAnswer;
    QList<QPair<int, int>> played;
    QStringList pathAtUpdate;
    QStringList openInitial;
    QStringList saveInitial;

private:
    CAppCore& m_core;
};

class NullTarget : public PreferencesTarget
{
public:
    void setTreeColours(quint32, quint32) override {}
    void setTreeFont(const QString&, int) override {}
    void setTreeOption(TreeOption, bool) override {}
    void setTitle(const QString& nick) override { titles << nick; }
    void announceToAll() override {}
    void setAutorun(bool) override {}
    void setAlwaysOnTop(bool) override {}
    void sendHello() override {}
    void removeOwnEntry() override {}
    void rebuildMenus() override {}
    void retranslateTreeRoots() override {}
    void renewHiddenReceivedWindow() override {}
    void reapplyStatus() override {}
    QStringList titles;
};

// Settings away from every default, written the way OK writes them.
void storeUnusualSettings(CAppCore& core)
{
    const PreferencesValues loaded = PreferencesValues::load(core);
    PreferencesValues v = loaded;
    v.nickname = QStringLiteral("Walrus");
    v.fullName = QStringLiteral("Wally Rus");
    v.department = QStringLiteral("Ice");
    v.jobTitle = QStringLiteral("Diver");
    v.phone = QStringLiteral("555-0101");
    v.room = QStringLiteral("B12");
    v.noShowC = 1;
    v.autoload = 0;
    v.trayOnly = 1;
    v.onTop = 0;
    v.noShowNew = 1;
    v.noShowBusy = 1;
    v.noShowAway = 1;
    v.showMe = 1;
    v.noSave = 1;
    v.addOld = 1;
    v.oneWindow = 0;
    v.screenSave = 0;
    v.onIdle = 1;
    v.idleSeconds = 1234;
    v.notifyReceived = 1;
    v.notifyRead = 1;
    v.soundModes = {2, 1, 0};
    v.updatePath = QStringLiteral("/srv/quillmere/");
    v.checkAtStart = 0;
    for (size_t i = 0; i < v.colours.size(); ++i)
        v.colours[i] = 0x0A0B0Cu * quint32(i + 1);
    v.fontName = QStringLiteral("Quillmere Imaginary Sans");
    v.fontSize = 13;
    v.setLines = 0;
    v.setPlus = 0;
    v.setOneClick = 1;
    v.setHotTrack = 0;
    v.chatPath = QStringLiteral("/tmp/chat.log");
    v.chatLog = 1;
    v.mailPath = QStringLiteral("/tmp/mail.log");
    v.mailLog = 1;
    NullTarget target;
    PreferencesApply::Apply(core, loaded, v, target);
}

} // namespace

class TestPreferencesSheet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void eightPagesOkAndCancel()
    {
        TestHome home;
        CAppCore& core = home.start();
        ScriptedServices services(core);
        CMyProperty sheet(core, services);
        QCOMPARE(sheet.windowTitle(), QStringLiteral("Quillmere preferences"));
        QStringList titles;
        for (int i = 0; i < sheet.tabs()->count(); ++i)
            titles << sheet.tabs()->tabText(i);
        QCOMPARE(titles, (QStringList{QStringLiteral("Personal info"), QStringLiteral("General preferences"),
                                      QStringLiteral("Sound"), QStringLiteral("Update and Administration"),
                                      QStringLiteral("Language"), QStringLiteral("Appearance"),
                                      QStringLiteral("Logs"), QStringLiteral("Credits")}));
        QCOMPARE(sheet.tabs()->currentIndex(), 0);
        QCOMPARE(sheet.buttons()->buttons().size(), 2);
        QVERIFY(sheet.buttons()->button(QDialogButtonBox::Ok));
        QVERIFY(sheet.buttons()->button(QDialogButtonBox::Cancel));
    }

    // The command applies what the sheet holds only when it ends with OK.
    void commandAppliesOnlyOnOk_data()
    {
        QTest::addColumn<QString>("nickname");
        QTest::addColumn<bool>("pressOk");
        QTest::addColumn<bool>("applied");
        QTest::newRow("OK") << QStringLiteral("Otter") << true << true;
        QTest::newRow("Cancel") << QStringLiteral("Otter") << false << false;
        QTest::newRow("OK refused") << QString(31, QLatin1Char('o')) << true << false;
    }

    void commandAppliesOnlyOnOk()
    {
        QFETCH(QString, nickname);
        QFETCH(bool, pressOk);
        QFETCH(bool, applied);
        TestHome home;
        CAppCore& core = home.start();
        ScriptedServices services(core);
        NullTarget target;
        const bool ok = CMyProperty::OnPreferences(core, services, target, nullptr, [&](CMyProperty& sheet) {
            sheet.personalPage()->nicknameEdit()->setMaxLength(40);
            sheet.personalPage()->nicknameEdit()->setText(nickname);
            if (pressOk)
                sheet.accept();
            else
                sheet.reject();
            return sheet.result();
        });
        QCOMPARE(ok, applied);
        QCOMPARE(core.settings().text(SettingKey::Nick), applied ? nickname : QStringLiteral("tester"));
        QCOMPARE(target.titles, applied ? QStringList{nickname} : QStringList());
    }

    // Every page shows what is stored and gives back the same, fresh and with odd values (a
    // font that is not installed, a size that is not listed).
    void pagesRoundTrip_data()
    {
        QTest::addColumn<bool>("unusual");
        QTest::newRow("defaults") << false;
        QTest::newRow("every value changed") << true;
    }

    void pagesRoundTrip()
    {
        QFETCH(bool, unusual);
        TestHome home;
        CAppCore& core = home.start();
        if (unusual)
            storeUnusualSettings(core);
        ScriptedServices services(core);
        CMyProperty sheet(core, services);
        QCOMPARE(sheet.editedValues(), PreferencesValues::load(core));
        QCOMPARE(sheet.editedValues(), sheet.loadedValues());
    }

    // Controls changed on several pages reach the settings through OK.
    void controlsToSettings()
    {
        TestHome home;
        CAppCore& core = home.start();
        ScriptedServices services(core);
        CMyProperty sheet(core, services);
        sheet.personalPage()->nicknameEdit()->setText(QStringLiteral("Otter"));
        sheet.generalPage()->showMeBox()->setChecked(true);
        sheet.generalPage()->onIdleBox()->setChecked(true);
        sheet.generalPage()->idleSecondsBox()->setValue(90);
        sheet.soundPage()->modeButton(1, 1)->setChecked(true);
        sheet.appearancePage()->optionBox(PreferencesTarget::TreeOption::HotTracking)->setChecked(false);
        // No font stored: the lists show the desktop's; only the size is changed here.
        QCOMPARE(sheet.appearancePage()->fontList()->selectedFamily(), QApplication::font().family());
        QCOMPARE(sheet.appearancePage()->sizeList()->currentText(), QString::number(QApplication::font().pointSize()));
        sheet.appearancePage()->sizeList()->setCurrentText(QStringLiteral("12"));
        sheet.logsPage()->mailLogBox()->setChecked(true);
        sheet.accept();
        QCOMPARE(sheet.result(), int(QDialog::Accepted));
        NullTarget target;
        sheet.apply(target);
        const Settings& s = core.settings();
        QCOMPARE(s.text(SettingKey::Nick), QStringLiteral("Otter"));
        QCOMPARE(s.number(SettingKey::ShowMe), 1);
        QCOMPARE(s.number(SettingKey::OnIdle), 1);
        QCOMPARE(s.number(SettingKey::OnIdleTime), 90);
        QCOMPARE(s.number(SettingKey::NewUser), 1);
        QCOMPARE(s.number(SettingKey::SetHotTrack), 0);
        QCOMPARE(s.number(SettingKey::FontSize), 12);
        QVERIFY(!s.contains(SettingKey::FontName));
        QCOMPARE(s.number(SettingKey::MailLog), 1);
    }

    // The wave file is kept when the sheet is cancelled; nothing else is.
    void cancelKeepsOnlyTheWaveFile()
    {
        TestHome home;
        CAppCore& core = home.start();
        core.settings().setText(SettingKey::NewMsgPath, QStringLiteral("/old/ding.wav"));
        ScriptedServices services(core);
        services.openAnswer = QStringLiteral("/sounds/new.wav");
        CMyProperty sheet(core, services);
        sheet.personalPage()->nicknameEdit()->setText(QStringLiteral("Otter"));
        sheet.soundPage()->modeButton(0, 1)->setChecked(true);
        sheet.soundPage()->browseButton(0)->click();
        QCOMPARE(services.openInitial, QStringList{QStringLiteral("/old/ding.wav")});
        sheet.reject();
        QCOMPARE(core.settings().text(SettingKey::NewMsgPath), QStringLiteral("/sounds/new.wav"));
        QCOMPARE(core.settings().text(SettingKey::Nick), QStringLiteral("tester"));
        QVERIFY(!core.settings().contains(SettingKey::NewMsg));
    }

    void adminLocks()
    {
        TestHome home;
        home.writeFile(QStringLiteral("QMMain.cfg"),
                       "NoNick=TRUE\nShow_ComputerName=FALSE\nAutoLoad=FALSE\nchange_path=FALSE\ncheck_startup=FALSE\n");
        CAppCore& core = home.start();
        // The loader already forced these; the registry is put back to see the page force them.
        core.settings().setNumber(SettingKey::NoShowC, 0);
        core.settings().setNumber(SettingKey::Autoload, 1);
        core.settings().setNumber(SettingKey::UpOnStart, 1);
        ScriptedServices services(core);
        CMyProperty sheet(core, services);
        QVERIFY(!sheet.personalPage()->nicknameEdit()->isEnabled());
        QVERIFY(!sheet.personalPage()->hideComputerBox()->isEnabled());
        QVERIFY(sheet.personalPage()->hideComputerBox()->isChecked());
        QVERIFY(!sheet.generalPage()->autoloadBox()->isEnabled());
        QVERIFY(!sheet.generalPage()->autoloadBox()->isChecked());
        QVERIFY(!sheet.updatePage()->browseButton()->isEnabled());
        QVERIFY(!sheet.updatePage()->checkAtStartBox()->isEnabled());
        QVERIFY(!sheet.updatePage()->checkAtStartBox()->isChecked());
        QVERIFY(sheet.updatePage()->updateNowButton()->isEnabled());

        const PreferencesValues v = sheet.editedValues();
        QCOMPARE(std::make_tuple(v.noShowC, v.autoload, v.checkAtStart), std::make_tuple(1, 0, 0));
    }

    void noLocksWithoutFile()
    {
        TestHome home;
        CAppCore& core = home.start();
        ScriptedServices services(core);
        CMyProperty sheet(core, services);
        for (QWidget* w : std::initializer_list<QWidget*>{
                 sheet.personalPage()->nicknameEdit(), sheet.personalPage()->hideComputerBox(),
                 sheet.generalPage()->autoloadBox(), sheet.updatePage()->browseButton(),
                 sheet.updatePage()->checkAtStartBox()})
            QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
    }

    // OK with a value that cannot be stored keeps the sheet open on that page with the message.
    void refusedOnOk_data()
    {
        QTest::addColumn<QString>("nickname");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("message");
        QTest::newRow("3601 seconds") << QStringLiteral("Seal") << 3601 << 1
                                      << QStringLiteral("Please enter an integer between 0 and 3600.");
        QTest::newRow("31 characters stored") << QString(31, QLatin1Char('x')) << 10 << 0
                                              << QStringLiteral("Please enter no more than 30 characters.");
    }

    void refusedOnOk()
    {
        QFETCH(QString, nickname);
        QFETCH(int, seconds);
        QFETCH(int, page);
        QFETCH(QString, message);
        TestHome home;
        CAppCore& core = home.start();
        core.settings().setText(SettingKey::Nick, nickname);
        ScriptedServices services(core);
        CMyProperty sheet(core, services);
        // A stored nickname is shown whole, never cut to fit.
        QCOMPARE(sheet.personalPage()->nicknameEdit()->text(), nickname);
        sheet.generalPage()->onIdleBox()->setChecked(true);
        sheet.generalPage()->idleSecondsBox()->setValue(seconds);
        sheet.tabs()->setCurrentIndex(4);
        sheet.show();
        sheet.accept();
        QVERIFY(sheet.isVisible());
        QCOMPARE(sheet.result(), int(QDialog::Rejected));
        QCOMPARE(sheet.tabs()->currentIndex(), page);
        QCOMPARE(home.ui.texts, QStringList{message});
        QCOMPARE(core.settings().number(SettingKey::OnIdleTime), 0);
    }

    void idleArrowsStayInRange()
    {
        IdleSecondsBox box;
        box.setValue(3599);
        box.stepBy(5);
        QCOMPARE(box.value(), 3600);
        box.setValue(2);
        box.stepBy(-5);
        QCOMPARE(box.value(), 0);
    }

    void generalEnableRules()
    {
        TestHome home;
        CAppCore& core = home.start();
        core.settings().setNumber(SettingKey::NoShowisbusy, 1);
        core.settings().setNumber(SettingKey::OnIdleTime, 300);
        ScriptedServices services(core);
        CMyProperty sheet(core, services);
        CProperty2* g = sheet.generalPage();
        QVERIFY(g->noShowAwayBox()->isEnabled());
        QVERIFY(!g->idleSecondsBox()->isEnabled());
        g->noShowNewBox()->click();
        QVERIFY(!g->noShowAwayBox()->isEnabled());
        QVERIFY(!g->noShowBusyBox()->isEnabled());
        QVERIFY(g->noShowBusyBox()->isChecked());
        g->onIdleBox()->click();
        QVERIFY(g->idleSecondsBox()->isEnabled());
        g->onIdleBox()->click();
        QVERIFY(!g->idleSecondsBox()->isEnabled());
        const PreferencesValues v = sheet.editedValues();
        QCOMPARE(std::make_tuple(v.noShowNew, v.noShowBusy, v.noShowAway, v.onIdle, v.idleSeconds),
                 std::make_tuple(1, 1, 0, 0, 300));
    }

    void soundButtons_data()
    {
        QTest::addColumn<bool>("soundCard");
        QTest::addColumn<int>("modeAfter");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("audio output present") << true << 2 << QStringList();
        QTest::newRow("no audio output") << false << 1 << QStringList{QStringLiteral("No audio output found.")};
    }

    void soundButtons()
    {
        QFETCH(bool, soundCard);
        QFETCH(int, modeAfter);
        QFETCH(QStringList, messages);
        TestHome home;
        CAppCore& core = home.start();
        ScriptedServices services(core);
        services.soundCard = soundCard;
        CMyProperty sheet(core, services);
        CPage3* page = sheet.soundPage();
        page->modeButton(2, 2)->click();
        QVERIFY(page->modeButton(2, modeAfter)->isChecked());
        QCOMPARE(home.ui.texts, messages);
        QCOMPARE(home.ui.icons.size(), messages.size());
        page->testButton(2)->click();
        page->testButton(0)->click();
        QCOMPARE(services.played, (QList<QPair<int, int>>{{3, modeAfter}, {1, 0}}));
        QCOMPARE(sheet.editedValues().soundModes[2], modeAfter);
    }

    // "Update NOW!" stores the path the page shows before the check runs.
    void updateNowWritesPathFirst()
    {
        TestHome home;
        CAppCore& core = home.start();
        ScriptedServices services(core);
        services.openAnswer = QStringLiteral("/mnt/share/tools/QMMain.cfg");
        CMyProperty sheet(core, services);
        CPage4* page = sheet.updatePage();
        page->browseButton()->click();
        QCOMPARE(page->pathEdit()->text(), QStringLiteral("/mnt/share/tools/"));
        QCOMPARE(services.openInitial, QStringList{core.GetProgramDirectory()});
        services.openAnswer.clear();
        page->browseButton()->click(); // cancelled: the path stays
        QCOMPARE(page->pathEdit()->text(), QStringLiteral("/mnt/share/tools/"));
        page->updateNowButton()->click();
        QCOMPARE(services.pathAtUpdate, QStringList{QStringLiteral("/mnt/share/tools/")});
    }

    void languageList_data()
    {
        QTest::addColumn<bool>("withModule");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("selected");
        const QString prf = QStringLiteral("Prefisch");
        QTest::newRow("no modules") << false << QString() << QStringList{QStringLiteral("English")}
                                    << QStringLiteral("English");
        QTest::newRow("module, English in use") << true << QString()
                                                << QStringList{QStringLiteral("English"), prf} << QStringLiteral("English");
        QTest::newRow("module in use") << true << QStringLiteral("LangPRF.qm")
                                       << QStringList{QStringLiteral("English"), prf} << prf;
        QTest::newRow("stored module gone") << false << QStringLiteral("LangPRF.qm")
                                            << QStringList{QStringLiteral("English")} << QString();
    }

    void languageList()
    {
        QFETCH(bool, withModule);
        QFETCH(QString, stored);
        QFETCH(QStringList, entries);
        QFETCH(QString, selected);
        TestHome home;
        CAppCore& core = home.start();
        if (withModule)
            QVERIFY(QFile::copy(QStringLiteral(QM_TEST_LANG_DIR "/LangPRF.qm"), home.path(QStringLiteral("LangPRF.qm"))));
        core.settings().setText(SettingKey::LangS, stored);
        ScriptedServices services(core);
        CMyProperty sheet(core, services);
        QListWidget* list = sheet.languagePage()->list();
        QStringList shown;
        for (int i = 0; i < list->count(); ++i)
            shown << list->item(i)->text();
        QCOMPARE(shown, entries);
        const QList<QListWidgetItem*> sel = list->selectedItems();
        QCOMPARE(sel.isEmpty() ? QString() : sel.front()->text(), selected);
        // Without a choice, the language stays what it was.
        QCOMPARE(sheet.editedValues().language, stored);
        if (withModule) {
            QCOMPARE(list->item(entries.size() - 1)->toolTip(), QStringLiteral("LangPRF.qm"));
            list->setCurrentRow(entries.size() - 1);
            QCOMPARE(sheet.editedValues().language, QStringLiteral("LangPRF.qm"));
            list->setCurrentRow(0);
            QCOMPARE(sheet.editedValues().language, QString());
        }
    }

    void colourBoxes_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("pick");
        QTest::addColumn<bool>("sampleFollows");
        QTest::addColumn<bool>("keyboard"); // reached with the focus and pressed with Space
        QTest::newRow("tree background") << int(SettingKey::MainBC) << true << true << false;
        QTest::newRow("tree text") << int(SettingKey::MainBCtxt) << true << true << false;
        QTest::newRow("chat window") << int(SettingKey::ChatBCform) << true << false << false;
        QTest::newRow("dialog cancelled") << int(SettingKey::MainBC) << false << false << false;
        QTest::newRow("from the keyboard") << int(SettingKey::ResBC) << true << false << true;
    }

    void colourBoxes()
    {
        QFETCH(int, key);
        QFETCH(bool, pick);
        QFETCH(bool, sampleFollows);
        QFETCH(bool, keyboard);
        const auto k = SettingKey(key);
        TestHome home;
        CAppCore& core = home.start();
        ScriptedServices services(core);
        const QColor chosen(0x12, 0x34, 0x56);
        if (pick)
            services.colourAnswer = chosen;
        CMyProperty sheet(core, services);
        CPage6* page = sheet.appearancePage();
        QVERIFY(!page->colourBox(SettingKey::MainBCform)->isVisibleTo(page));
        QVERIFY(page->colourBox(SettingKey::NewBCform)->isVisibleTo(page));
        const PreferencesValues before = sheet.editedValues();
        const QPalette sampleBefore = page->sampleTree()->palette();
        const QColor boxBefore = page->colourBox(k)->backgroundColor();
        // Nothing stored: the boxes show the desktop's colours.
        QCOMPARE(before.colour(k), Settings::DesktopColour);
        if (k == SettingKey::MainBC || k == SettingKey::ResBC)
            QCOMPARE(boxBefore, QApplication::palette().color(QPalette::Base));
        if (keyboard) {
            QVERIFY(page->colourBox(k)->focusPolicy() & Qt::TabFocus);
            QVERIFY(!page->colourBox(k)->toolTip().isEmpty());
            QTest::keyClick(page->colourBox(k), Qt::Key_Space);
        } else {
            QTest::mouseClick(page->colourBox(k), Qt::LeftButton);
        }
        const PreferencesValues after = sheet.editedValues();
        QCOMPARE(after.colour(k), pick ? 0x563412u : before.colour(k));
        QCOMPARE(page->colourBox(k)->backgroundColor(), pick ? chosen : boxBefore);
        const QPalette sampleAfter = page->sampleTree()->palette();
        const bool sampleChanged = sampleAfter.color(QPalette::Base) != sampleBefore.color(QPalette::Base)
                                   || sampleAfter.color(QPalette::Text) != sampleBefore.color(QPalette::Text);
        QCOMPARE(sampleChanged, sampleFollows);
        // Nothing else moved.
        PreferencesValues rest = after;
        rest.setColour(k, before.colour(k));
        QCOMPARE(rest, before);
    }

    // Each check box drives its own look of the sample tree.
    void treeOptionsOnSample()
    {
        TestHome home;
        CAppCore& core = home.start();
        ScriptedServices services(core);
        CMyProperty sheet(core, services);
        CPage6* page = sheet.appearancePage();
        using Opt = PreferencesTarget::TreeOption;
        for (Opt o : {Opt::LinesAtRoot, Opt::Lines, Opt::SingleExpand, Opt::HotTracking}) {
            QCheckBox* box = page->optionBox(o);
            QCOMPARE(page->sampleTree()->option(o), box->isChecked());
            box->click();
            QCOMPARE(page->sampleTree()->option(o), box->isChecked());
        }
        const PreferencesValues v = sheet.editedValues();
        QCOMPARE(std::make_tuple(v.setLines, v.setPlus, v.setOneClick, v.setHotTrack), std::make_tuple(0, 0, 1, 0));
    }

    void logsPage()
    {
        TestHome home;
        CAppCore& core = home.start();
        ScriptedServices services(core);
        services.saveAnswer = QStringLiteral("/var/log/qm/chat.log");
        CMyProperty sheet(core, services);
        CPage7* page = sheet.logsPage();
        QVERIFY(!page->chatPathEdit()->isEnabled());
        QVERIFY(!page->mailBrowseButton()->isEnabled());
        page->chatLogBox()->click();
        QVERIFY(page->chatPathEdit()->isEnabled());
        QVERIFY(page->chatBrowseButton()->isEnabled());
        QVERIFY(!page->mailPathEdit()->isEnabled());
        page->chatBrowseButton()->click();
        QCOMPARE(services.saveInitial, QStringList{core.GetProgramDirectory() + QStringLiteral("QMChat.log")});
        QCOMPARE(sheet.editedValues().chatPath, QStringLiteral("/var/log/qm/chat.log"));
        QCOMPARE(sheet.editedValues().mailPath, core.GetProgramDirectory() + QStringLiteral("QMMail.log"));
    }
};

QTEST_MAIN(TestPreferencesSheet)
#include "tst_preferencessheet.moc"
