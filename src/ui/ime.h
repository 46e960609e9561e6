// The input method of the program's one text field: see ui/caret_edit.h.
#pragma once

#include "ui/caret_edit.h"
