// The administrator's shared groups file: any bytes as QMGroups.db, read into a user tree.
#include <QCoreApplication>

#include "core/mainui/usertreemodel.h"
#include "core/store/groupsdatabase.h"
#include "fuzzfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_groupsdatabase";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    const QString path = writeFuzzFile(QStringLiteral("QMGroups.db"),
                                       QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (path.isEmpty())
        return 0;
    UserTreeModel tree(QStringLiteral("All"), QStringLiteral("Default"));
    GroupsDatabase::ImportSharedGroups(tree, path);
    return 0;
}
