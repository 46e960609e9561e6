#include "shell/settings_dialog.h"

#include "engine/big5.h"
#include "engine/controls.h"
#include "engine/screen_buffer.h"
#include "engine/text_printer.h"
#include "engine/ui_manager.h"
#include "info/window_parts.h"
#include "ui/decorations.h"
#include "ui/game_sound.h"
#include "ui/modal_loop.h"
#include "ui/picture_window.h"
#include "ui/text_button.h"

namespace {

constexpr uint32_t kDecide = 271, kCancel = 272;

class CPlainSettingsWindow : public CContainer {
public:
    void Build(int newGame) {
        if (CUiManager* ui = GetUiManager()) ui->PushLayer(nullptr);
        CUpdateScope update;
        Create(0, 1280, CRect{116, 76, 568, 448}, nullptr, 1);
        m_sheet = new CPictureWindow;
        m_sheet->CreateSurface(CPoint{116, 76}, 1280, kFormat555, CSize{568, 448}, nullptr, nullptr, nullptr, nullptr,
                               0, 0);
        const CRect all{0, 0, 568, 448};
        DrawDecoration(m_sheet->OwnedSurface(), 0, &all, 0);
        CTextPrinter printer(m_sheet->OwnedSurface());
        printer.SetGlyphSize(CSize{12, 24});
        printer.SetColour(0x1084);
        printer.PrintAtXY(236, 24, Big5C("環境設定"));
        m_decide = AddTextButton(*this, kDecide, 1, Big5C("決定"), CRect(476, 340, 80, 40), 1281);
        m_cancel = AddTextButton(*this, kCancel, 0, Big5C(newGame ? "返回" : "停止"), CRect(476, 388, 80, 40), 1281);
        Show();
        Attach();
        m_sheet->Attach();
    }
    void Hide() override {
        if (!m_sheet) return;
        CUpdateScope update;
        CContainer::Hide();
        RemoveTextButton(*this, m_decide);
        RemoveTextButton(*this, m_cancel);
        m_sheet->Detach();
        m_sheet->Reset();
        delete m_sheet;
        m_sheet = nullptr;
        Detach();
        if (CUiManager* ui = GetUiManager()) ui->PopLayer();
    }
    int OnRightClick(UiEventRecord&) override {
        g_GameSound.PlaySE(119, 0, 1, 0);
        g_ModalResult = 1;
        return 1;
    }
    void OnEvent(UiEventRecord& ev) override {
        if (ev.code != kEventLeftClick) return;
        if (ev.result == static_cast<int32_t>(kDecide)) {
            g_GameSound.PlaySE(118, 0, 1, 0);
            g_ModalResult = 0;
        } else if (ev.result == static_cast<int32_t>(kCancel)) {
            g_GameSound.PlaySE(119, 0, 1, 0);
            g_ModalResult = 1;
        }
    }

private:
    CPictureWindow* m_sheet = nullptr;
    CTextButton* m_decide = nullptr;
    CTextButton* m_cancel = nullptr;
};

}  // namespace

int RunSettingsDialog(int newGame) {
    CPlainSettingsWindow window;
    window.Build(newGame);
    const int32_t result = RunModal();
    window.Hide();
    return result == 0 ? 1 : 0;
}
