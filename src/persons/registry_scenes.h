// Registry scenes: a person 0..799 who enters the person registry is shown
// with his portrait; his registration pulls in the persons bound to him in
// small sets, and a completed group of famous persons plays its scene and
// registers the group's reward as well. An event command plays a fixed scene
// of ten portraits in the same style.
#pragma once

#include <cstdint>

struct CPoint;

// The whole presentation with its cascade; nothing for a person already seen.
void ShowPersonRegistration(int person);
// The related person presented now, or 1101.
int FindRelatedPerson(int person);
// The reward person of a group the person completed, or 1101.
int CheckRegistrationGroups(int person);
// 1 when the protagonist owns every member; found is set when the person is
// one of them.
int AreGroupMembersRegistered(const int* members, int count, int person, int* found);
void PlayRelatedPersonScene(int person, int related);
void PlayGroupRegistrationScene(const int* members, const CPoint* layout, int count, int person, int reward,
                                uint32_t message);
void PlayPortraitGroupScene(const int* persons, const CPoint* layout, int count);
void PlayTenPersonScene();
