#include "info/person_multi_list.h"

#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "ui/modal_loop.h"
#include "ui/talk_sound.h"
#include "ui/text_button.h"
#include "world/person.h"
#include "world/person_table.h"

#include <algorithm>

namespace {

void DropButton(CTextButton*& b, CContainer* owner) {
    if (!b) return;
    owner->RemoveChild(b);
    b->Detach();
    delete b;
    b = nullptr;
}

CTextButton* AddShownButton(CContainer* owner, uint32_t command, uint32_t z, const CRect& rect, uint32_t style,
                            const char* text) {
    CTextButton* b = CTextButton::CTextButtonCreate(command, z, rect, style, text, owner);
    if (!b) return nullptr;
    owner->AddChild(b);
    if (!b->bIsAttached()) b->Attach();
    b->SetVisible(1);
    return b;
}

}  // namespace

CPersonMultiSelectList::CPersonMultiSelectList(const uint32_t* ids, int count, const char* title)
    : CListWindow(&m_model),
      m_ids(ids && count > 0 ? std::vector<uint32_t>(ids, ids + count) : std::vector<uint32_t>{}),
      m_title(title ? title : ""),
      m_model(m_title.c_str(), m_names),
      m_selection(m_ids.size(), kNoPersonSelected) {
    m_names.reserve(m_ids.size());
    for (uint32_t id : m_ids)
        m_names.push_back(id < PERSON_BOUND ? GetAnyPersonById(static_cast<int32_t>(id)).GetFullName() : std::string());
}

CPersonMultiSelectList::~CPersonMultiSelectList() { Destroy(); }

int CPersonMultiSelectList::IsRowMarked(uint32_t row) {
    if (row >= m_ids.size()) return 0;
    const auto end = m_selection.begin() + m_selected;
    return std::find(m_selection.begin(), end, m_ids[row]) != end ? 1 : 0;
}

void CPersonMultiSelectList::OnToggleRow(uint32_t row) {
    if (row >= m_ids.size()) return;
    PlayInterfaceEffect(120);
    const auto end = m_selection.begin() + m_selected;
    const auto at = std::find(m_selection.begin(), end, m_ids[row]);
    if (at != end) {
        // The later choices move up so the chosen ids stay together.
        std::copy(at + 1, end, at);
        m_selection[static_cast<size_t>(--m_selected)] = kNoPersonSelected;
    } else if (static_cast<size_t>(m_selected) < m_selection.size()) {
        m_selection[static_cast<size_t>(m_selected++)] = m_ids[row];
    }
}

void CPersonMultiSelectList::SelectAll() {
    std::copy(m_ids.begin(), m_ids.end(), m_selection.begin());
    m_selected = static_cast<int>(m_ids.size());
}

void CPersonMultiSelectList::ClearAll() {
    std::fill(m_selection.begin(), m_selection.end(), kNoPersonSelected);
    m_selected = 0;
}

void CPersonMultiSelectList::RedrawMarks() {
    CUpdateScope batch;
    RedrawRows();
}

void CPersonMultiSelectList::CreateList(uint32_t z, const CRect& outer) {
    ListViewParams params;
    InitListViewParams(&params, static_cast<uint32_t>(m_ids.size()), 0, 0, 0, 20, -1);
    CUpdateScope batch;
    const CRect rows(24, 64, outer.w - 48, std::min(outer.h - 200, 280));
    Create(outer, rows, params, z, kListToggle, nullptr, 1, 0);
    DrawTitle(m_title.c_str());
    decideButton = AddShownButton(this, kListDecideCommand, z, CRect(outer.w - 164, outer.h - 56, 72, 40), 1,
                                  Big5C("決定"));
}

void CPersonMultiSelectList::OnEvent(UiEventRecord& ev) {
    if (ev.code == kEventLeftClick && ev.result == static_cast<int32_t>(kListDecideCommand)) {
        PlayInterfaceEffect(118);
        g_ModalResult = m_selected;
        return;
    }
    CListWindow::OnEvent(ev);
}

// ------------------------------------------------------------ debut list

COfficerDebutListWindow::~COfficerDebutListWindow() { Destroy(); }

void COfficerDebutListWindow::Create(uint32_t z) {
    CUpdateScope batch;
    CreateList(z, kDebutListRect);
    selectAllButton = AddShownButton(this, kDebutSelectAllCommand, z + 1, CRect(312, 368, 120, 40), 3,
                                     Big5C("全選擇"));
    clearAllButton = AddShownButton(this, kDebutClearAllCommand, z + 1, CRect(436, 368, 120, 40), 3,
                                    Big5C("全解除"));
}

void COfficerDebutListWindow::Destroy() {
    DropButton(selectAllButton, this);
    DropButton(clearAllButton, this);
    CPersonMultiSelectList::Destroy();
}

void COfficerDebutListWindow::OnEvent(UiEventRecord& ev) {
    if (ev.code == kEventLeftClick && (ev.result == static_cast<int32_t>(kDebutSelectAllCommand) ||
                                       ev.result == static_cast<int32_t>(kDebutClearAllCommand))) {
        PlayInterfaceEffect(120);
        if (ev.result == static_cast<int32_t>(kDebutSelectAllCommand)) SelectAll();
        else ClearAll();
        RedrawMarks();
        return;
    }
    CPersonMultiSelectList::OnEvent(ev);
}
