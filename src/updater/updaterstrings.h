// The update program's texts: its own English table, translated by the messenger's language
// module (Lang???.qm, named by "LangS") when that module carries them. Entries are looked up
// by the English text with the id as disambiguation, as the messenger looks up its own.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class UpdaterStrings
{
public:
    enum Id {
        CouldNotCopy = 1,  // "Couldn't copy file from %s to %s"
        Finished = 2,      // update done, old program kept as quillmere-old
        CouldNotRename = 3,
        CouldNotStart = 4,
        StillRunning = 5,         // the messenger did not end: nothing replaced
        CouldNotStartOldBack = 6, // the new program did not start: the old one is back
        Versions = 7,             // "from %s to %s" in the window
        CouldNotLock = 8,         // the lock could not be taken for another reason than "held"
        AlreadyLatest = 57365,
        StepSearch = 57376,
        StepShutDown = 57377,
        StepCopy = 57378,
        Title = 57379,
        Cancel = 57380,
    };

    // Reads every text once, from `languageModule` when it names a loadable module (a path),
    // else the English table. The module is not kept open.
    void load(const QString& languageModule);

    QString text(Id id) const;
    // The text with each "%s" replaced, in turn, by the next argument.
    QString format(Id id, const QStringList& args) const;

    static QString english(Id id);

private:
    QHash<int, QString> m_texts;
};
