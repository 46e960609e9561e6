// The choosers of a commissioned job's target and the hired organisation's
// answer; each speaks through the room's advisor.
#pragma once

class CCommandRoomScene;

// The place chosen among the job type's candidates for the organisation fc,
// or 275 when there is none or the choice is cancelled.
int ListCommissionTargetPlaces(CCommandRoomScene& room, int type, int fc);
// A faction reachable from the protagonist's, unrelated and not friendly,
// whose head can be met; 121 for none.
int ChooseCommissionTargetFaction(CCommandRoomScene& room);
// A town in a region of the house's branches with a free specialty slot and
// goods it may take up; 1 with both set.
int ChooseSpecialtyTownAndGoods(CCommandRoomScene& room, int& town, int& goods);
// A treasure of an acquaintance outside both factions; 1 with both set.
int ChooseCommissionTargetItem(CCommandRoomScene& room, int fc, int& owner, int& item);
// A route of another house the organisation's kind can strike; 210 for none.
int ChooseCommissionTradeRoute(CCommandRoomScene& room, int fc);
// Whether fc takes the job: its head's state, a roll by relation,
// friendship and intimacy, and enough lower-class members for a team.
int IsCommissionAccepted(int fc, int type);
