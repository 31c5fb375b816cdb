// What the update program needs from the messenger's world: the messenger's settings file (the
// same one, found by the same rules), the files it works on and the channel on which the running
// messenger listens.
#pragma once

#include <QString>

class QSettings;

class UpdaterSettings
{
public:
    UpdaterSettings();
    ~UpdaterSettings();

    // $QUILLMERE_HOME/Quillmere.conf when QUILLMERE_HOME is set, else
    // <config>/Brindle's Application/Quillmere.conf, as the messenger has it.
    static QString settingsFilePath();

    // "Path" of "Update" as stored; empty when never set (then nothing is published).
    QString updatePath() const;
    // "LangS" of "General setting": the language module's file name, or empty.
    QString languageFile() const;
    // "hWnd" of "Update": the process id the running messenger published, or 0.
    qint64 messengerProcessId() const;

    // The messenger's single-instance channel, by the messenger's own rule (InstanceChannel)
    // for the user name as the messenger resolves it.
    static QString messengerServerName();

    // The directory of this program, with a trailing '/': the messenger lives beside it.
    static QString programDirectory();

    // File names on this platform.
    static QString programFileName();    // quillmere
    static QString oldProgramFileName(); // quillmere-old

    // The folder of the published files for a stored update path, by the messenger's rule:
    // a path naming the published program is cut to its folder, any other one gets a '/'
    // unless it ends in '/' or '\'. Empty for an empty path.
    static QString updateDirectory(const QString& path);

private:
    QSettings* m_settings;
};
