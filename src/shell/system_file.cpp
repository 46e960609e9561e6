#include "shell/system_file.h"

CSystemFile g_SystemFile;
