/*
 * Runs the person list dialog in its multi-choice form over id and selection arrays that the
 * window owns, and adds a variant with two bulk buttons. The constructor wires both arrays into
 * the shared list data, CreateList opens the window, and clicks then change the selection through
 * that data. Bulk marking touches the data alone, so RedrawMarks has to follow it.
 */
#include "info/person_multi_list.h"

#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "info/window_parts.h"
#include "ui/talk_sound.h"
#include "ui/text_button.h"

CPersonMultiSelectList::CPersonMultiSelectList(const uint32_t* ids, int count, const char* title)
    : CPersonListDialog(m_data, m_columns, 0, 0, 0),
      m_ids(ids && count > 0 ? std::vector<uint32_t>(ids, ids + count) : std::vector<uint32_t>{}),
      m_title(title ? title : ""),
      m_selection(m_ids.size(), kNoPersonSelected),
      m_params(kNoSpecialPage, 0, kNoSortCode, 0, kNoPersonSelected),
      m_columns(m_data, 0, 0, 0) {
    // m_data keeps bare pointers into m_ids and m_selection, so neither vector may be resized
    // while the list lives. One selection slot per id leaves room to mark the whole list.
    m_data.Build(m_ids.data(), nullptr, static_cast<uint32_t>(m_ids.size()), &m_params);
    m_data.marks = m_selection.data();
    m_data.markCapacity = static_cast<uint32_t>(m_selection.size());
    multi = 1;
}

// Closed here because m_data and m_columns, which the dialog refers to, are already gone when the
// base destructor runs.
CPersonMultiSelectList::~CPersonMultiSelectList() { CPersonListDialog::Destroy(); }

void CPersonMultiSelectList::CreateList(uint32_t z) {
    Create(1, m_title.empty() ? nullptr : m_title.c_str(), nullptr, z, 0);
}

void CPersonMultiSelectList::SelectAll() { m_data.SetAllMarks(1); }

void CPersonMultiSelectList::ClearAll() { m_data.SetAllMarks(0); }

void CPersonMultiSelectList::RedrawMarks() {
    CUpdateScope batch;
    RedrawRows();
}

// ------------------------------------------------------------ debut list

COfficerDebutListWindow::~COfficerDebutListWindow() { Destroy(); }

void COfficerDebutListWindow::Create(uint32_t z) {
    CUpdateScope batch;
    CreateList(z);
    selectAllButton = AddTextButton(*this, kDebutSelectAllCommand, 3, Big5C("全選擇"), CRect(312, 368, 120, 40), z + 1);
    clearAllButton = AddTextButton(*this, kDebutClearAllCommand, 3, Big5C("全解除"), CRect(436, 368, 120, 40), z + 1);
}

// Also runs from the destructor, where both buttons are still null if Create was not called.
void COfficerDebutListWindow::Destroy() {
    RemoveTextButton(*this, selectAllButton);
    RemoveTextButton(*this, clearAllButton);
    CPersonListDialog::Destroy();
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
