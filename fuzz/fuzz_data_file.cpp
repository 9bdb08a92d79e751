// A data file as the user opens it. The build makes one target per reader by the
// extension that puts that reader first (the others still follow, as in the
// program): ".xml" data file, ".hwp" old project file, ".csv" old comma-separated
// file, ".hw2" sound file, ".log" machine-log text.

#include "FuzzSupport.h"

#ifndef FUZZ_EXTENSION
#error "FUZZ_EXTENSION names the extension of the input file"
#endif

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::Initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::CheckFileInput(fuzz::Bytes(data, size), FUZZ_EXTENSION);
    return 0;
}
