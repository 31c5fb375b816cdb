// Texts of the update program.
#include "updater/updaterstrings.h"

#include <QCoreApplication>
#include <QTranslator>
#include <iterator>

namespace {

struct Entry
{
    int id;
    struct
    {
        const char* text;
        const char* disambiguation;
    } src;
};

// The same context and the same English texts as the messenger's table, so that one language
// module serves both programs.
#define S(id, text) {id, QT_TRANSLATE_NOOP3("Quillmere", text, #id)}
constexpr Entry kStrings[] = {
    S(1, "Couldn't copy file from %s to %s"),
    S(2, "Update finished. Now you have the latest version of Quillmere.\nOld version was renamed to quillmere-old"),
    S(3, "Couldn't rename file %s to %s. The old version stays in place."),
    S(4, "Couldn't start %s"),
    S(5, "Quillmere did not end, so nothing was replaced. Close Quillmere and start the update again."),
    S(6, "Couldn't start %s. The old version was put back in place."),
    S(7, "Version %s → %s"),
    S(8, "Couldn't take the lock %s, so nothing was updated."),
    S(57365, "You already have last version of Quillmere.\n"),
    S(57376, "- search for new versions"),
    S(57377, "- shut down the Quillmere"),
    S(57378, "- copy new files"),
    S(57379, "Update Quillmere"),
    S(57380, "Cancel"),
};
#undef S

const Entry* find(int id)
{
    for (const Entry& e : kStrings)
        if (e.id == id)
            return &e;
    return nullptr;
}

} // namespace

QString UpdaterStrings::english(Id id)
{
    const Entry* e = find(id);
    return e ? QString::fromUtf8(e->src.text) : QString();
}

void UpdaterStrings::load(const QString& languageModule)
{
    m_texts.clear();
    QTranslator module;
    const bool loaded = !languageModule.isEmpty() && module.load(languageModule);
    for (const Entry& e : kStrings) {
        QString t;
        if (loaded)
            t = module.translate("Quillmere", e.src.text, e.src.disambiguation);
        m_texts.insert(e.id, t.isEmpty() ? QString::fromUtf8(e.src.text) : t);
    }
}

QString UpdaterStrings::text(Id id) const
{
    const auto it = m_texts.constFind(id);
    return it != m_texts.constEnd() ? *it : english(id);
}

QString UpdaterStrings::format(Id id, const QStringList& args) const
{
    const QString pattern = text(id);
    QString out;
    qsizetype from = 0;
    qsizetype next = 0;
    for (;;) {
        const qsizetype at = pattern.indexOf(QLatin1String("%s"), from);
        if (at < 0)
            break;
        out += pattern.mid(from, at - from);
        out += next < args.size() ? args.at(next++) : QString();
        from = at + 2;
    }
    out += pattern.mid(from);
    return out;
}
