// The person's texts and counted abilities that the screens show.
#include "engine/big5.h"
#include "ui/message_text.h"
#include "world/labels.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/player.h"
#include "world/world_data.h"

std::string CPerson::GetProfileText() const {
    const int id = GetId();
    if (bIsRegisteredOfficerId(id)) return GetPersonTable().GetRegisteredProfileText(id);
    MessageId message = 20200;
    if (id >= 0 && id < 200) message = 17000 + id;
    else if (id >= 200 && id < 400) message = 17800 + id;
    else if (id >= 400 && id < 600) message = 18600 + id;
    else if (id >= 600 && id < 800) message = 19400 + id;
    else if (id >= 840 && id < 1000) message = 20201;
    else if (id >= 1000 && id < 1060) message = 19202 + id;
    g_MessageText.SetPersonArg(static_cast<uint32_t>(id), 0);
    const char* text = g_MessageText.GetText(message);
    return text ? std::string(text) : std::string();
}

const char* CPerson::GetClassLabel() const {
    return GetClassTitle(IsProtagonist() ? GetProtagonistDisplayClass() : GetClass());
}

int CPerson::nGetAbility(int i) const {
    if (i < 0 || i >= 5) return 0;
    int v = GetBaseAbility(i);
    if (bIsIll()) v /= 2;
    return v;
}
