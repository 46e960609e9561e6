#include "worldmap/map_commands.h"

#include "shell/scene_navigator.h"
#include "world/catalogue.h"
#include "world/catalogue_records.h"
#include "world/protagonist.h"
#include "world/world_data.h"

namespace {

constexpr int kScenicSites = 70;
constexpr uint16_t kSiteHidden = 0x100;

int SiteType(const ScenicSiteRecord& s) { return s.flags & 7; }

int FirstSiteAt(MapPoint cell) {
    for (int n = 0; n < kScenicSites; ++n) {
        const ScenicSiteRecord& s = GetScenicSiteRecord(n);
        if (s.x == cell.x && s.y == cell.y) return n;
    }
    return kScenicSites;
}

}  // namespace

int FindScenicSiteHere() {
    MapPoint here;
    g_Navigator.GetMapPosition(here);
    for (int n = 0; n < kScenicSites; ++n) {
        const ScenicSiteRecord& s = GetScenicSiteRecord(n);
        if (!(s.flags & kSiteHidden) && s.x == here.x && s.y == here.y) return n;
    }
    return kScenicSites;
}

int IsMapCommandAvailable(int command, int armyMode) {
    const CProtagonist& me = GetProtagonistTable();
    switch (command) {
    case 0: {
        if (armyMode) return 0;
        const int site = FindScenicSiteHere();
        if (site >= kScenicSites) return 0;
        const int type = SiteType(GetScenicSiteRecord(site));
        return type == 0 || type == 1 || type == 5 ? 1 : 0;
    }
    // The herb and iron-sand stores are not kept yet: they stand empty.
    case 1: return !armyMode && me.IsFlag54Set(8) ? 1 : 0;
    case 2: return !armyMode && me.IsFlag54Set(29) ? 1 : 0;
    case 3:
    case 4:
    case 5: return 1;
    default: return 0;
    }
}

int IsScenicSiteVisibleAt(MapPoint cell) {
    if (!GetProtagonistTable().IsFlag54Set(53)) return 0;
    const int n = FirstSiteAt(cell);
    if (n >= kScenicSites) return 0;
    // Hidden sites show to a job of visiting them, which comes later.
    return (GetScenicSiteRecord(n).flags & kSiteHidden) ? 0 : 1;
}

void VisitScenicSiteHere() {}
