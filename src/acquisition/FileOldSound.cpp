// Reading old comma-separated sound files.

#include "clsFile.h"

#include "basStrings.h"

clsFile::ReaderResult clsFile::OpenOldSoundFile()
{
    ReaderResult r;
    r.error = LoadResStringEx(19002);
    return r;
}
