#include "frmProgress.h"
