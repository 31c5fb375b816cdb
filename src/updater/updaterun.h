// The work of the update program, step by step: compare the local and the published program,
// fetch the new program beside the old one, ask the running messenger to quit and wait for it,
// put the new program in place (the old one kept as quillmere-old), copy the language modules
// and start the new messenger.
//
// A working messenger is in place at every instant, also when this program is killed between
// two steps or the machine loses power:
// - the new program is copied under a temporary name, flushed to disk and checked (its version
//   must be the published one) before anything else changes;
// - nothing is replaced while the old messenger still runs: when it has not ended within the
//   bound, the run stops and says so;
// - the new program and the old one trade places in one step (renameat2 with RENAME_EXCHANGE
//   where the file system has it; elsewhere the old program is first linked or copied to
//   quillmere-old and the new one renamed over it); only then does the old one get its name
//   quillmere-old;
// - whatever fails after the exchange, including the start of the new program, puts the old
//   program back.
#pragma once

#include <QObject>
#include <QStringList>

#include "updater/updaterstrings.h"
#include "updater/versionreader.h"

class UpdateRun : public QObject
{
    Q_OBJECT
public:
    enum class Severity { Information, Exclamation, Error };

    struct Setup
    {
        QString programDirectory; // with a trailing '/'
        QString updatePath;       // "Path" as stored
        QString serverName;       // the running messenger's channel
        qint64 messengerPid = 0;  // the running messenger's process, 0 when unknown
        int quitWaitMs = 20000;   // how long the messenger gets to end
        bool exchange = true;     // false: as on a file system that cannot exchange two names
    };

    // Bounds: how often the messenger is asked, and how often the exchange of the two programs
    // is tried before the user is told.
    static constexpr int kQuitPollMs = 250;
    static constexpr int kRenameAttempts = 10;
    static constexpr int kRenameRetryMs = 500;
    // The progress bar's steps: searched, fetched, messenger ended, program exchanged, old one
    // named, language modules copied, new one started.
    static constexpr int kSteps = 7;

    explicit UpdateRun(const Setup& setup, QObject* parent = nullptr);

    void start();

    static QString versionText(VersionReader::Version v);

Q_SIGNALS:
    void versionsFound(const QString& from, const QString& to);
    void stepFinished(int step); // 1 searched, 2 messenger shut down, 3 files copied
    void progressed(int stepsDone);
    // A message for the user. The run goes on when the slot returns (a modal box may be shown).
    void message(UpdaterStrings::Id id, const QStringList& args, UpdateRun::Severity severity);
    // A point between two steps where a kill must leave a working messenger (test hook).
    void checkpoint(const QString& name);
    void finished(bool updated);

private:
    void fetchNewProgram();
    void pollMessenger();
    void exchangePrograms();
    void copyLanguageModules();
    void startNewProgram();
    bool putOldProgramBack();
    void fail(UpdaterStrings::Id id, const QStringList& args);
    void progress(int stepsDone);

    bool messengerAnswers(bool sendQuit) const;
    bool messengerProcessAlive() const;

    Setup m_setup;
    QString m_updateDirectory;
    QString m_program;    // <dir>quillmere
    QString m_oldProgram; // <dir>quillmere-old
    QString m_staged;     // the new program under its temporary name (the old one after the exchange)
    QString m_published;  // <update dir>quillmere
    VersionReader::Version m_publishedVersion;
    qint64 m_waitedMs = 0;
    int m_renameAttempts = 0;
    QString m_oldAt; // where the old program is while the new one has its name
};
