// quillmere: the desktop program. Start-up order: single instance, core and settings, language,
// archive check, main window (its process id published), update check, command line, event loop.
#include <QApplication>
#include <QSessionManager>
#include <QStringList>
#include <memory>

#include "core/app/appcore.h"
#include "core/app/programinfo.h"
#include "core/app/singleinstance.h"
#include "core/app/terminationsignals.h"
#include "core/store/archivestore.h"
#include "core/update/autorunentry.h"
#include "core/update/updatecheck.h"
#include "ui/app/messageboxui.h"
#include "ui/app/qtcatalogue.h"
#include "ui/mainui/maindlg.h"
#include "ui/mainui/testhooks.h"
#include "ui/mainui/treeimages.h"

namespace {

// The command line as one string, the way the command-line handler searches it.
QString commandLineTail()
{
    return QCoreApplication::arguments().mid(1).join(QLatin1Char(' '));
}

} // namespace

int main(int argc, char** argv)
{
    // Answered before the application object exists: they need no display.
    switch (ProgramInfo::parse(ProgramInfo::arguments(argc, argv))) {
    case ProgramInfo::Request::Version:
        std::fputs(qPrintable(ProgramInfo::versionText(QStringLiteral("Quillmere"))), stdout);
        return 0;
    case ProgramInfo::Request::Help:
        std::fputs(qPrintable(ProgramInfo::windowProgramHelp()), stdout);
        return 0;
    case ProgramInfo::Request::None:
        break;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillmere"));
    QApplication::setOrganizationName(QStringLiteral("Brindle's Application"));
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(TreeImages::icon(TreeImages::AppIconId));

    // One copy per user and home. A second copy opens no window, no network and no sound: it
    // stores a message its command line carries and asks the first copy to show itself.
    const QString commandLine = commandLineTail();
    const QString instanceName = SingleInstance::serverName(
        CAppCore::ResolveUserName({}, CAppCore::ResolveComputerName()), qEnvironmentVariable("QUILLMERE_HOME"));
    SingleInstance instance(instanceName);
    if (!instance.listen()) {
        if (!commandLine.isEmpty()) {
            // "/To" and "/Msg" are stored as a message due at once; the first copy sends it.
            CAppCore core;
            core.LoadSettings();
            core.HandleCommandLine(commandLine);
        }
        SingleInstance::sendRequest(instanceName, SingleInstance::Request::Show);
        return 0;
    }

    // SIGTERM, SIGINT and the update program's quit request end the program in order, through
    // the main window's closing steps. Caught from here on, before this copy publishes itself,
    // so that a signal sent to a published copy never kills it mid-start; it is acted on once
    // the event loop runs, when the window exists.
    CMainDlg* mainWindow = nullptr;
    const auto endInOrder = [&mainWindow] {
        if (mainWindow)
            mainWindow->RequestQuit();
        else
            QCoreApplication::quit();
    };
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &app, endInOrder);
    QObject::connect(&instance, &SingleInstance::quitRequested, &app, endInOrder);

    auto core = std::make_unique<CAppCore>();
    MessageBoxUi ui;
    core->setUserInterface(&ui);
    core->setAutorunHandler([](bool enable) { AutorunEntry::SetAutorun(enable); });
    core->LoadSettings();
    // Qt's own texts follow the module's language.
    QtCatalogue qtTexts(*core);
    // A module that cannot be loaded leaves the built-in English texts in place.
    core->SetLanguage(core->settings().text(SettingKey::LangS));
    ArchiveStore::CheckArchiveAtStartup(*core);

    // The main window: tree, tray icon, engine, first visibility.
    auto window = std::make_unique<CMainDlg>(*core);
    mainWindow = window.get();
    std::unique_ptr<TestHooks> hooks;
    if (TestHooks::enabled())
        hooks = std::make_unique<TestHooks>(*window);
    window->OnInitDialog();
    // Tools that look for the running copy read its process id here.
    core->settings().setNumber(SettingKey::hWnd, static_cast<int>(QApplication::applicationPid()));

    // The update step: after the main window has published itself, before the command line.
    // An accepted update raises the quitting flag and starts the update program, which then
    // asks this copy to quit; the question to the user does not hold up the start.
    UpdateCheck updates(*core);
    updates.RunStartupCheck();

    core->HandleCommandLine(commandLine);

    // A second copy's request shows the window. At the end of the desktop session the state
    // is written first; the leaving notice goes out when the application really quits.
    QObject::connect(&instance, &SingleInstance::showRequested, window.get(), [&window] { window->ShowMain(true); });
    QObject::connect(&app, &QGuiApplication::commitDataRequest, window.get(),
                     [&window](QSessionManager&) { window->OnQueryEndSession(); }, Qt::DirectConnection);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, window.get(), &CMainDlg::RunClosingSteps);
    QObject::connect(window.get(), &CMainDlg::finished, &app, &QCoreApplication::quit, Qt::QueuedConnection);

    if (hooks)
        hooks->emitEvent(QStringLiteral("ready"), {{QStringLiteral("computer"), core->GetLocalComputerName()},
                                                   {QStringLiteral("nick"), core->GetNickname()}});
    const int rc = app.exec();
    hooks.reset();
    mainWindow = nullptr;
    window.reset();
    core.reset();
    return rc;
}
