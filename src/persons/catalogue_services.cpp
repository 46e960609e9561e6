/*
 * Two constant tables turn a skill and a step, or a special art's index, into a catalogue entry,
 * with CATALOGUE_NONE where there is none.
 */
#include "persons/catalogue_services.h"

#include "world/ids.h"

int GetSkillArtCatalogueId(int skill, int step) {
    static const int kArts[16][3] = {
        {1080, 1030, 988},
        {1078, 1026, 969},
        {958, 1033, 996},
        {1020, 1032, 962},
        {974, 1023, 991},
        {989, 1025, 972},
        {1081, 1031, 1001},
        {1082, 1022, 990},
        {1083, 1027, 959},
        {997, 1024, 970},
        {938, 1029, 954},
        {1021, 1028, 992},
        {CATALOGUE_NONE, CATALOGUE_NONE, CATALOGUE_NONE},
        {1017, 1015, CATALOGUE_NONE},
        {CATALOGUE_NONE, 1018, 1016},
        {CATALOGUE_NONE, CATALOGUE_NONE, 1014},
    };
    // The check must come before the lookup: skill 16 or step 3 would read past the table.
    if (skill < 0 || skill >= 16 || step < 0 || step >= 3) return CATALOGUE_NONE;
    return kArts[skill][step];
}

int GetSpecialArtCatalogueId(int i) {
    static const int kSpecial[4] = {1077, 952, 1019, 953};
    return i >= 0 && i < 4 ? kSpecial[i] : CATALOGUE_NONE;
}
