// qmupdate: replaces the messenger beside it with the version published on the update path.
// Started by the messenger without arguments; one copy at a time.
//
// Test hooks (need QUILLMERE_TEST=1, see docs/update.md): QUILLMERE_TEST_QUIT_WAIT_MS shortens
// the wait for the messenger to end; QUILLMERE_TEST_STEPLOG names a file to which the name of
// each point between two file steps is appended, and QUILLMERE_TEST_HOLD_AT names one point at
// which the program then stands still for a minute, so that a test can kill it there.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QThread>

#include "updater/updaterdialog.h"
#include "updater/updaterstrings.h"
#include "updater/updaterun.h"
#include "updater/updatersettings.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qmupdate"));
    const bool testing = qEnvironmentVariable("QUILLMERE_TEST") == QLatin1String("1");

    UpdaterSettings settings;
    const QString language = settings.languageFile();
    UpdaterStrings strings;
    strings.load(language.isEmpty() ? QString() : UpdaterSettings::programDirectory() + language);

    // One update at a time for one settings file (one user, one program directory).
    const QString settingsDir = QFileInfo(UpdaterSettings::settingsFilePath()).absolutePath();
    QDir().mkpath(settingsDir);
    const QString lockPath = settingsDir + QStringLiteral("/QMUpdater.lock");
    QLockFile lock(lockPath);
    // An update may wait on the messenger for a while: only a holder that has ended frees the
    // lock, never the lock's age.
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0)) {
        if (lock.error() == QLockFile::LockFailedError)
            return 0; // another update runs
        // Without the lock two updates could replace the same files at once: none runs.
        UpdaterDialog::report(strings.format(UpdaterStrings::CouldNotLock, {QDir::toNativeSeparators(lockPath)}),
                              UpdateRun::Severity::Error, nullptr);
        return 1;
    }

    UpdateRun::Setup setup;
    setup.programDirectory = UpdaterSettings::programDirectory();
    setup.updatePath = settings.updatePath();
    setup.serverName = UpdaterSettings::messengerServerName();
    setup.messengerPid = settings.messengerProcessId();
    bool ok = false;
    const int quitWait = qEnvironmentVariableIntValue("QUILLMERE_TEST_QUIT_WAIT_MS", &ok);
    if (testing && ok && quitWait >= 0)
        setup.quitWaitMs = quitWait;
    UpdateRun run(setup);

    const QString stepLog = testing ? qEnvironmentVariable("QUILLMERE_TEST_STEPLOG") : QString();
    if (!stepLog.isEmpty()) {
        const QString holdAt = qEnvironmentVariable("QUILLMERE_TEST_HOLD_AT");
        QObject::connect(&run, &UpdateRun::checkpoint, [stepLog, holdAt](const QString& name) {
            QFile log(stepLog);
            if (log.open(QIODevice::WriteOnly | QIODevice::Append))
                log.write(name.toUtf8() + '\n');
            log.close();
            if (name == holdAt)
                QThread::sleep(60);
        });
    }

    UpdaterDialog dialog(strings, &run);
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
    dialog.exec();
    return 0;
}
