#include "world/post_table.h"

#include "world/person.h"
#include "world/world_data.h"

#include <cstring>

void CPost::SetHolder(int id) {
    if (m_readOnly || !m_holder) {
        ReportInvalidWorldWrite();
        return;
    }
    *m_holder = static_cast<uint16_t>(id);
}

void CPostTable::Reset() {
    for (int i = 0; i < POST_COUNT; ++i) m_posts[i].Wire(i, &m_holders[i], false);
    m_fallbackPost.Wire(0, &m_holders[0], true);
}

CPost& CPostTable::GetPost(int i) { return bIsValidPostId(i) ? m_posts[i] : m_fallbackPost; }

CPost& GetPostById(int i) { return GetPostTable().GetPost(i); }

bool CPostTable::bIsSavedBlockValid(const uint8_t* bytes) const {
    for (int i = 0; i < POST_COUNT; ++i) {
        uint16_t holder;
        std::memcpy(&holder, bytes + 2 * i, 2);
        if (!bIsAnyPersonId(holder) && holder != PERSON_NONE) return false;
    }
    return true;
}
