#include "persons/catalogue_services.h"

#include "shell/system_file.h"
#include "ui/message_text.h"
#include "world/ids.h"
#include "world/world_notices.h"

void RegisterPersonSeen(int person) {
    if (person < 0 || person >= HISTORICAL_PERSON_COUNT || g_SystemFile.bIsPersonSeen(person)) return;
    // The person's card window comes with the catalogue's pictures; its sound
    // and its text are given now.
    WorldSound(129);
    WorldText(10707);
    // The five persons a new system file starts with are followed by the
    // first one the player meets himself: he gets a word more.
    int seenBefore = 0;
    for (int id = 0; id < HISTORICAL_PERSON_COUNT; ++id) seenBefore += g_SystemFile.bIsPersonSeen(id);
    if (seenBefore == 5) {
        g_MessageText.SetPersonArg(static_cast<uint32_t>(person), 0);
        WorldText(10708);
    }
    g_SystemFile.SetPersonSeen(person, 1);
}

int GetSkillArtCatalogueId(int skill, int step) {
    static const int kArts[16][3] = {
        {1080, 1030, 988}, {1078, 1026, 969}, {958, 1033, 996}, {1020, 1032, 962},
        {974, 1023, 991},  {989, 1025, 972},  {1081, 1031, 1001}, {1082, 1022, 990},
        {1083, 1027, 959}, {997, 1024, 970},  {938, 1029, 954},  {1021, 1028, 992},
        {CATALOGUE_NONE, CATALOGUE_NONE, CATALOGUE_NONE},
        {1017, 1015, CATALOGUE_NONE},
        {CATALOGUE_NONE, 1018, 1016},
        {CATALOGUE_NONE, CATALOGUE_NONE, 1014},
    };
    if (skill < 0 || skill >= 16 || step < 0 || step >= 3) return CATALOGUE_NONE;
    return kArts[skill][step];
}

int GetSpecialArtCatalogueId(int i) {
    static const int kSpecial[4] = {1077, 952, 1019, 953};
    return i >= 0 && i < 4 ? kSpecial[i] : CATALOGUE_NONE;
}
