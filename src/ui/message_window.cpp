#include "ui/message_window.h"

CMessageWindow g_MessageWindow;
uint32_t g_ModalClose = 0;
