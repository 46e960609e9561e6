// The visit commands of the residences that belong to the protagonist's life
// in service: sparring, leaving the service, music, recruiting and urging a
// sub-vassal to serve the head directly.
//
// Still to come: these commands come with the council, diplomacy and
// recruitment interactions; until then nothing takes place: no bout, no
// parting, no performance, and nobody is recruited or urged.
#pragma once

// 1 when a bout took place (instructing 1: the lesson in tactics).
int SparAction(int person, int instructing);
// 1 when the protagonist left the service.
int LeaveService(int person);
// 1 when the performance took place.
int PlayMusicAction(int person);
// 1 to go on with the recruitment, 0 when he cannot pay or declines.
int ConfirmRecruitStipend(int person);
// 1 recruited, 0 refused, 2 when the protagonist may not recruit at all.
int RecruitPersonAction(int person, int recruiter, int onOrder);
// 1 when the person became a direct vassal.
int PersuadeToDirectVassalAction(int person);
