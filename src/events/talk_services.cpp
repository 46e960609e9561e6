/*
 * Keeps one file-wide flag, stored as 0 or 1.
 */
#include "events/talk_services.h"

namespace {
int g_visitEnd = 0;
}  // namespace

int IsVisitEndRequested() { return g_visitEnd; }
void SetVisitEndRequested(int on) { g_visitEnd = on ? 1 : 0; }
