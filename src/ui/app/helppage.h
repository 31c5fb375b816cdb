// The program's help: an HTML page opened in the desktop's browser. An administrator may put
// his own page at <program directory>/help/index.html; an installed program opens the page in
// <prefix>/share/quillmere/help/; otherwise the page built into the program is written to the
// user's cache and opened from there.
#pragma once

#include <QString>
#include <functional>

class CAppCore;
class QUrl;

class HelpPage
{
public:
    // The file that Help opens, written out first when it is the built-in one; empty when
    // nothing could be written.
    static QString helpFile(const CAppCore& core);
    // Opens it; false when there was nothing to open or the desktop refused. Then the user is
    // told in one message where the page is (a desktop without a browser still has the file).
    // `opener` replaces the desktop's handler (tests).
    static bool Open(const CAppCore& core, const std::function<bool(const QUrl&)>& opener = {});
};
