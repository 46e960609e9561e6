/*
 * Polls the UI manager between WaitTenths(1) calls, and returns at once when there is no manager.
 */
#include "events/input_waits.h"

#include "engine/app.h"
#include "engine/ui_manager.h"
#include "engine/waits.h"

void WaitForKeyOrButton() {
    CUiManager* ui = GetUiManager();
    if (!ui) return;
    while (!ui->bTakeLeftPress() && !ui->bTakeRightPress() && ui->keyQueue.count == 0) WaitTenths(1);
    ui->FlushInput();
    ui->ResetButtons();
}
