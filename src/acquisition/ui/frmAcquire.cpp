#include "frmAcquire.h"
