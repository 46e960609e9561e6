#include "ui/message_window.h"

CMessageWindow g_MessageWindow;
