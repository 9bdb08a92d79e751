// Reading sound files.

#include "clsFile.h"

#include "basStrings.h"

clsFile::ReaderResult clsFile::OpenSoundFile()
{
    ReaderResult r;
    r.error = LoadResStringEx(19002);
    return r;
}
