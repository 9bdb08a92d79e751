/*
 * Defines the host's constructor and destructor as defaults, where clsHP, clsLog and clsOptions
 * are complete types.
 */
#include "ExplorerViewHost.h"

#include "clsHP.h"
#include "clsLog.h"
#include "clsOptions.h"

ExplorerViewHost::ExplorerViewHost() = default;
// Destroying mObjOptions, a std::unique_ptr, needs clsOptions complete, as the included
// clsOptions.h makes it here.
ExplorerViewHost::~ExplorerViewHost() = default;
