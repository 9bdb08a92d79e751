// One log of an old project file in the old tag-text form: the input is the
// content of a LOG block, opened inside a minimal project file the way the
// program opens such files.

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::Initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray project = QByteArray("<INSDATA><NAME>Site</><INSNAME>TK257</><INSSERIAL>S1</><INSTYPE>3</><LOG>")
        + fuzz::Bytes(data, size) + "</LOG></INSDATA>";
    fuzz::CheckFileInput(project, ".hwp");
    return 0;
}
