// The master's orders to the protagonist's force when it serves another
// lord's force: once a month the master's strategy becomes an attack job for
// the vassal's lord; when the protagonist is that lord he is told, and the
// master reports back and pays him when the job is done.
#pragma once

class CForce;

void ReceiveMasterOrder(CForce& force);
void ReportProtagonistAttackJob(CForce& force);
void OrderVassalJoinSiege(int master, int castle);
void OrderVassalAttackForce(int master, int target);
void OrderVassalAttackCountry(int master, int country);
void OrderVassalAttackProvince(int master, int province);
void OrderVassalAttackNearestCountry(int master);
