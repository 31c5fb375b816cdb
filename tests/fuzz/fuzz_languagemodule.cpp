// Language modules on arbitrary file contents: either refused, or every lookup stays inside them.
#include "core/app/languagemodule.h"
#include "core/app/menutable.h"
#include "core/app/stringtable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto module = LanguageModule::fromData(bytes);
    if (!module)
        return 0;
    for (int id : {57344, 57347, 57372, 61207, 61217, 32775})
        module->string(id);
    module->menuText(57665, "E&xit");
    return 0;
}
