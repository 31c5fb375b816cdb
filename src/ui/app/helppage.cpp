// Finding and opening the help page.
#include "ui/app/helppage.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

#include "core/app/appcore.h"
#include "ui/app/uiresources.h"

namespace {
constexpr int kHelpNotOpened = 57385;
}

QString HelpPage::helpFile(const CAppCore& core)
{
    // An administrator's page beside the program, else the installed one, else the built-in.
    for (const QString& dir : core.HelpDirectories()) {
        const QString page = dir + QStringLiteral("index.html");
        if (QFileInfo(page).isReadable())
            return page;
    }

    UiResources::ensure();
    QFile builtIn(QStringLiteral(":/help/index.html"));
    if (!builtIn.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray page = builtIn.readAll();
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/help");
    const QString path = dir + QStringLiteral("/index.html");
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == page)
        return path;
    existing.close();
    QSaveFile out(path);
    if (!QDir().mkpath(dir) || !out.open(QIODevice::WriteOnly) || out.write(page) != page.size() || !out.commit())
        return QString();
    return path;
}

bool HelpPage::Open(const CAppCore& core, const std::function<bool(const QUrl&)>& opener)
{
    const QString file = helpFile(core);
    const QUrl url = QUrl::fromLocalFile(file);
    if (!file.isEmpty() && (opener ? opener(url) : QDesktopServices::openUrl(url)))
        return true;
    // Where it is: the page written out, else where an administrator would put one.
    QString where = file;
    if (where.isEmpty())
        where = core.HelpDirectories().value(0) + QStringLiteral("index.html");
    if (UserInterface* ui = core.userInterface()) {
        QString text = core.LoadLangString(kHelpNotOpened);
        const qsizetype at = text.indexOf(QLatin1String("%s"));
        text = at < 0 ? text + QLatin1Char(' ') + where : text.replace(at, 2, QDir::toNativeSeparators(where));
        ui->showMessage(text, UserInterface::Icon::Information);
    }
    return false;
}
