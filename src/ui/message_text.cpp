#include "ui/message_text.h"

CMessageText g_MessageText;
