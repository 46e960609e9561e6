#include "world/faction_tables.h"

#include "world/person_table.h"
#include "world/world_data.h"

void CForceTable::Reset() {
    for (int i = 0; i < FORCE_COUNT; ++i)
        m_forces[i].SetRecordPointer(reinterpret_cast<ForceRecord*>(m_rows) + i);
}

CForce& GetForceByIndex(int index) { return GetForceTable().GetForce(index); }

void CForce::GrantPost(int post) {
    int lord = GetHeadId();
    if (!bIsOfficerId(lord)) return;
    COfficer& officer = GetOfficerById(lord);
    int current = officer.GetPost();
    if (bIsValidPostId(current) && current >= post)
        GetPostById(post).SetHolder(lord);
    else
        officer.SetPost(post);
}
